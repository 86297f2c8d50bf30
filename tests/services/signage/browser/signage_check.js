// Watches the signage player in the frame (the real player page of the hub, sized w × h) every 200 ms and
// writes what it found into #signage-check-result as percent-encoded JSON:
//   {"complete": every slide of the bundle was shown and the player went on to the next one,
//    "problems": [texts], "notices": [texts shown instead of slides], "slidesSeen": [ids]}.
// Problems: text outside the screen or cut off by a box, text too small to read, two slides on screen at
// once, a product row never shown whole with its price beside its name, a video slide not drawn as <video>
// or never playing, a notice not centred.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var screen = params.get("s") || "1";
  var W = Number(params.get("w"));
  var H = Number(params.get("h"));
  var frame = document.getElementById("player");
  var out = document.getElementById("signage-check-result");
  frame.style.width = W + "px";
  frame.style.height = H + "px";
  frame.src = "/signage/s" + screen;

  var problems = [];
  var known = {};
  var bundle = null;
  var mediaTypes = {};
  var rowsSeen = {}; // slide id -> {row key: true}
  var videos = {}; // video url -> whether it was seen playing
  var appearances = []; // slide ids as they came on screen
  var notices = [];
  var shownId = null;

  function problem(text) {
    if (known[text] || problems.length >= 40) return;
    known[text] = true;
    problems.push(text);
  }

  function euro(cents) {
    var abs = Math.abs(cents);
    var text = "\u20ac " + Math.floor(abs / 100) + "," + String(abs % 100).padStart(2, "0");
    return cents < 0 ? "- " + text : text;
  }

  function squash(text) {
    return String(text).replace(/\s+/g, " ").trim();
  }

  function loadBundle() {
    fetch("/signage/v1/bundle?s=" + screen + "&check=1", { cache: "no-store" })
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (fresh) {
        if (!fresh) return null;
        var urls = [];
        fresh.slides.forEach(function (slide) {
          if (slide.mediaUrl) urls.push(slide.mediaUrl);
          (slide.elements || []).forEach(function (e) { if (e.mediaUrl) urls.push(e.mediaUrl); });
        });
        return Promise.all(urls.map(function (url) {
          return fetch(url, { method: "HEAD" }).then(function (response) {
            mediaTypes[url] = response.headers.get("content-type") || "";
          });
        })).then(function () { bundle = fresh; });
      })
      .catch(function () {});
  }

  // The rows a slide must show: product rows by index, canvas list rows by "element.index".
  function expectedRows(slide) {
    var rows = {};
    (slide.items || []).forEach(function (item, i) { rows[String(i)] = item; });
    (slide.elements || []).forEach(function (element, k) {
      (element.items || []).forEach(function (item, i) { rows[k + "." + i] = item; });
    });
    return rows;
  }

  function slideOf(id) {
    if (!bundle) return null;
    for (var i = 0; i < bundle.slides.length; i++) if (String(bundle.slides[i].id) === id) return bundle.slides[i];
    return null;
  }

  function rendered(node, win) {
    for (var n = node; n && n.nodeType === 1; n = n.parentElement) {
      var style = win.getComputedStyle(n);
      if (style.display === "none" || style.visibility === "hidden") return false;
    }
    return true;
  }

  function inside(rect, box) {
    return rect.left >= box.left - 1 && rect.top >= box.top - 1 && rect.right <= box.right + 1 &&
           rect.bottom <= box.bottom + 1;
  }

  // Whether the rectangle lies within the screen and within every box around the node that clips.
  function wholeOnScreen(rect, node, win) {
    if (!inside(rect, { left: 0, top: 0, right: W, bottom: H })) return false;
    for (var n = node; n && n.nodeType === 1 && n !== win.document.documentElement; n = n.parentElement) {
      var style = win.getComputedStyle(n);
      if ((style.overflowX !== "visible" || style.overflowY !== "visible") &&
          !inside(rect, n.getBoundingClientRect()))
        return false;
    }
    return true;
  }

  function textRect(textNode, doc) {
    var range = doc.createRange();
    range.selectNodeContents(textNode);
    return range.getBoundingClientRect();
  }

  function checkTexts(doc, win) {
    var vmin = Math.min(W, H) / 100;
    var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (var t = walker.nextNode(); t; t = walker.nextNode()) {
      var text = squash(t.nodeValue);
      var parent = t.parentElement;
      if (!text || !parent || /^(SCRIPT|STYLE)$/.test(parent.tagName) || !rendered(parent, win)) continue;
      var rect = textRect(t, doc);
      if (rect.width === 0 && rect.height === 0) continue;
      var slide = parent.closest("[data-slide-id]");
      var where = slide ? " (slide " + slide.getAttribute("data-slide-id") + ")" : "";
      if (!wholeOnScreen(rect, parent, win))
        problem("text outside the screen or cut off: \"" + text + "\"" + where);
      var secondary = parent.closest(".desc, .sold");
      var least = (secondary ? 1.4 : 2.0) * vmin;
      var size = parseFloat(win.getComputedStyle(parent).fontSize);
      if (size < least - 0.01)
        problem("text too small to read (" + size.toFixed(1) + " px): \"" + text + "\"" + where);
    }
  }

  function checkRows(node, slide, doc, win) {
    var id = String(slide.id);
    var wanted = expectedRows(slide);
    var seen = rowsSeen[id] || (rowsSeen[id] = {});
    node.querySelectorAll("[data-row]").forEach(function (row) {
      var key = row.getAttribute("data-row");
      var item = wanted[key];
      if (!item || !rendered(row, win)) return;
      var box = row.getBoundingClientRect();
      if (!wholeOnScreen(box, row, win)) return;
      var name = row.querySelector(".name");
      var price = row.querySelector(".price");
      if (!name || !price) return problem("row without name or price on slide " + id);
      if (squash(price.textContent) !== squash(euro(item.priceCents)))
        problem("price of \"" + item.name + "\" reads \"" + squash(price.textContent) + "\" on slide " + id);
      var firstLine = null; // the name's first line box
      if (name.firstChild && name.firstChild.nodeType === 3) {
        var range = doc.createRange();
        range.selectNodeContents(name.firstChild);
        firstLine = range.getClientRects()[0] || null;
      }
      var priceBox = price.getBoundingClientRect();
      if (!inside(priceBox, box)) return;
      if (!firstLine || priceBox.top >= firstLine.bottom || priceBox.bottom <= firstLine.top)
        return problem("price of \"" + item.name + "\" is not beside its name on slide " + id);
      seen[key] = true;
    });
  }

  function checkMedia(node, slide) {
    var urls = [];
    if (slide.mediaUrl && (slide.type === "media" || slide.type === "promo")) urls.push(slide.mediaUrl);
    (slide.elements || []).forEach(function (e) { if (e.mediaUrl) urls.push(e.mediaUrl); });
    urls.forEach(function (url) {
      var video = (mediaTypes[url] || "").indexOf("video/") === 0;
      var tag = video ? "video" : "img";
      var found = Array.prototype.filter.call(node.querySelectorAll(tag), function (m) {
        return m.getAttribute("src") === url;
      });
      if (!found.length)
        return problem((video ? "video" : "picture") + " " + url + " of slide " + slide.id + " is not a <" + tag + ">");
      if (!video) return;
      videos[url] = videos[url] || found.some(function (m) { return m.readyState >= 2 && !m.error && !m.paused; });
    });
  }

  function checkNotices(doc, win) {
    doc.querySelectorAll(".notice").forEach(function (notice) {
      if (!rendered(notice, win)) return;
      var text = squash(notice.textContent);
      if (notices.indexOf(text) < 0) notices.push(text);
      var span = notice.firstElementChild || notice;
      var r = span.getBoundingClientRect();
      var cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      if (Math.abs(cx - W / 2) > W * 0.02 || Math.abs(cy - H / 2) > H * 0.02)
        problem("notice \"" + text + "\" is not centred");
    });
  }

  function complete() {
    if (!bundle || !bundle.slides.length) return false;
    var ids = bundle.slides.map(function (s) { return String(s.id); });
    var last = -1;
    for (var i = 0; i < ids.length; i++) {
      var at = appearances.indexOf(ids[i]);
      if (at < 0) return false;
      last = Math.max(last, at);
    }
    return appearances.length > last + 1;
  }

  function report() {
    var all = problems.slice();
    Object.keys(videos).forEach(function (url) { if (!videos[url]) all.push("video " + url + " never played"); });
    if (bundle) {
      bundle.slides.forEach(function (slide) {
        var id = String(slide.id);
        if (appearances.indexOf(id) < 0) return all.push("slide " + id + " was never shown");
        var wanted = Object.keys(expectedRows(slide));
        var seen = rowsSeen[id] || {};
        var missing = wanted.filter(function (key) { return !seen[key]; });
        if (missing.length)
          all.push("slide " + id + " showed " + (wanted.length - missing.length) + " of " + wanted.length + " rows whole");
      });
    }
    out.textContent = encodeURIComponent(JSON.stringify({
      complete: complete(), problems: all, notices: notices, slidesSeen: appearances,
      viewport: [frame.contentWindow.innerWidth, frame.contentWindow.innerHeight]
    }));
  }

  function sample() {
    var doc = frame.contentDocument;
    var win = frame.contentWindow;
    if (!doc || !doc.body || !doc.getElementById("stage")) return;
    if (win.innerWidth !== W || win.innerHeight !== H)
      problem("player viewport " + win.innerWidth + "x" + win.innerHeight + " instead of " + W + "x" + H);
    var slides = Array.prototype.filter.call(doc.querySelectorAll("[data-slide-id]"), function (s) {
      return rendered(s, win);
    });
    if (slides.length > 1)
      problem("two slides on screen at once: " + slides.map(function (s) { return s.getAttribute("data-slide-id"); }).join(" and "));
    var onScreen = slides.length ? slides[slides.length - 1].getAttribute("data-slide-id") : null;
    if (onScreen !== null && onScreen !== shownId) appearances.push(onScreen);
    shownId = onScreen;
    checkTexts(doc, win);
    checkNotices(doc, win);
    slides.forEach(function (node) {
      var slide = slideOf(node.getAttribute("data-slide-id"));
      if (!slide) return;
      checkRows(node, slide, doc, win);
      checkMedia(node, slide);
    });
    report();
  }

  loadBundle();
  setInterval(loadBundle, 3000);
  setInterval(sample, 200);
})();
