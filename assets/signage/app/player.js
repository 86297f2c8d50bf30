// The signage player: reads the bundle of its screen, plays the slides in order, each for its durationMs,
// and asks again every 30 seconds with the last bundleVersion (304 when nothing changed).
(function () {
  "use strict";
  var screen = parseInt(document.body.getAttribute("data-screen"), 10) || 1;
  var stage = document.getElementById("stage");
  var bundle = null;
  var version = "";
  var index = -1;
  var timer = null;

  function euro(cents) {
    var negative = cents < 0;
    var abs = Math.abs(cents);
    var text = "\u20ac " + Math.floor(abs / 100) + "," + String(abs % 100).padStart(2, "0");
    return negative ? "- " + text : text;
  }

  function el(tag, cls, text) {
    var node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function applyBranding(branding) {
    var root = document.documentElement.style;
    root.setProperty("--bg", branding.backgroundHex);
    root.setProperty("--surface", branding.surfaceHex);
    root.setProperty("--text", branding.textHex);
    root.setProperty("--muted", branding.mutedHex);
    root.setProperty("--accent", branding.accentHex);
    root.setProperty("--font", branding.fontFamily);
  }

  function playsNow(slide) {
    var now = new Date();
    var day = now.getDay() === 0 ? 7 : now.getDay();
    if (slide.weekdays && slide.weekdays.length && slide.weekdays.indexOf(day) < 0) return false;
    var minute = now.getHours() * 60 + now.getMinutes();
    var start = slide.startMinuteOfDay, end = slide.endMinuteOfDay;
    if (start !== undefined && end !== undefined) {
      return start <= end ? (minute >= start && minute < end) : (minute >= start || minute < end);
    }
    if (start !== undefined) return minute >= start;
    if (end !== undefined) return minute < end;
    return true;
  }

  function itemNode(item, slide) {
    var node = el("div", "item" + (item.soldOut ? " sold-out" : ""));
    var name = el("span", "name", item.name);
    if (slide.showDescription && item.description) name.appendChild(el("span", "desc", item.description));
    node.appendChild(name);
    if (slide.showAllergens && item.allergens) {
      var icons = el("span", "allergens");
      item.allergens.forEach(function (code) {
        var img = el("img");
        img.src = "/signage/v1/allergens/" + encodeURIComponent(code) + ".svg";
        img.alt = code;
        icons.appendChild(img);
      });
      node.appendChild(icons);
    }
    node.appendChild(el("span", "price", euro(item.priceCents)));
    return node;
  }

  function slideNode(slide) {
    var node = el("section", "slide anim-" + (slide.animation || "fade"));
    if (slide.type === "product_list" || slide.type === "product_grid") {
      if (slide.title) node.appendChild(el("h1", "", slide.title));
      if (slide.subtitle) node.appendChild(el("h2", "", slide.subtitle));
      var items = el("div", "items");
      var columns = slide.type === "product_grid" ? Math.max(1, slide.columns || 1) : Math.max(1, slide.columns || 1);
      items.style.gridTemplateColumns = "repeat(" + columns + ", 1fr)";
      (slide.items || []).forEach(function (item) { items.appendChild(itemNode(item, slide)); });
      node.appendChild(items);
    } else if (slide.type === "promo") {
      node.classList.add("promo");
      if (slide.mediaUrl) { var pic = el("img"); pic.src = slide.mediaUrl; pic.style.maxHeight = "45vh"; node.appendChild(pic); }
      if (slide.title) node.appendChild(el("h1", "", slide.title));
      if (slide.text) node.appendChild(el("h2", "", slide.text));
      if (slide.priceCents !== undefined) node.appendChild(el("div", "price", euro(slide.priceCents)));
    } else if (slide.type === "media") {
      node.classList.add("media");
      if (slide.mediaUrl) {
        var isVideo = /\.(mp4|webm)$/i.test(slide.mediaId || "");
        var media = el(isVideo ? "video" : "img");
        media.src = slide.mediaUrl;
        if (isVideo) { media.autoplay = true; media.muted = true; media.loop = true; }
        node.appendChild(media);
      }
    } else if (slide.type === "canvas") {
      (slide.elements || []).forEach(function (element) {
        var box = el("div", "canvas-el");
        ["x", "y", "width", "height"].forEach(function (key, i) {
          if (typeof element[key] === "number") box.style[["left", "top", "width", "height"][i]] = element[key] + "%";
        });
        if (element.items) {
          var list = el("div", "items");
          element.items.forEach(function (item) { list.appendChild(itemNode(item, element)); });
          box.appendChild(list);
        } else if (element.mediaUrl) {
          var img = el("img"); img.src = element.mediaUrl; img.style.maxWidth = "100%"; box.appendChild(img);
        } else if (element.text) {
          box.textContent = element.text;
        }
        node.appendChild(box);
      });
    }
    return node;
  }

  function next() {
    clearTimeout(timer);
    var slides = (bundle && bundle.slides || []).filter(playsNow);
    if (!slides.length) {
      stage.replaceChildren(el("div", "empty", "Geen dia's om te tonen"));
      timer = setTimeout(next, 10000);
      return;
    }
    index = (index + 1) % slides.length;
    var slide = slides[index];
    var node = slideNode(slide);
    var old = stage.firstChild;
    stage.appendChild(node);
    requestAnimationFrame(function () { node.classList.add("shown"); });
    if (old) setTimeout(function () { if (old.parentNode) old.parentNode.removeChild(old); }, 900);
    timer = setTimeout(next, Math.max(2000, slide.durationMs || 12000));
  }

  function load() {
    var url = "/signage/v1/bundle?s=" + screen + (version ? "&v=" + encodeURIComponent(version) : "");
    fetch(url, { cache: "no-store" }).then(function (response) {
      if (response.status === 304) return null;
      if (!response.ok) throw new Error("status " + response.status);
      return response.json();
    }).then(function (fresh) {
      if (!fresh) return;
      var first = !bundle;
      bundle = fresh;
      version = fresh.bundleVersion || "";
      applyBranding(fresh.branding || {});
      if (first) { index = -1; next(); }
    }).catch(function () { /* keep playing what we have */ })
      .finally(function () { setTimeout(load, 30000); });
  }

  load();
})();
