// The signage player: reads the bundle of its screen, plays the slides in order, each for its durationMs,
// and asks again every 30 seconds with the last bundleVersion (304 when nothing changed). Until a first
// bundle arrives it shows a waiting text and asks every 5 seconds.
//
// One slide at a time: the old slide fades out and is removed before the new one fades in. Every slide is
// fitted to the screen: its text shrinks (down to a size still readable across a room) until it fits; the
// rows of a product slide that still do not fit are shown page by page within the slide's time. Media are
// shown as video or picture by the content type the register serves them with.
(function () {
  "use strict";
  var FADE_MS = 400;
  var PAGE_FADE_MS = 300;
  var POLL_MS = 30000;
  var RETRY_MS = 5000;
  var EMPTY_RETRY_MS = 10000;
  // The smallest font scale: product rows at 0.65 × 3.4vmin, 23 px on a 1080-line screen.
  var MIN_SCALE = 0.65;
  var SCALE_STEP = 0.92;
  var WAITING_TEXT = "Menu wordt geladen\u2026";
  var EMPTY_TEXT = "Geen dia's om te tonen";

  var screenNumber = parseInt(document.body.getAttribute("data-screen"), 10) || 1;
  var stage = document.getElementById("stage");
  var bundle = null;
  var version = "";
  var index = -1;
  var current = null; // the slide on screen: {node, slide}
  var timers = [];
  var mediaKinds = {}; // mediaUrl -> "video" | "image", as served

  function euro(cents) {
    var negative = cents < 0;
    var abs = Math.abs(cents);
    var text = "\u20ac\u00a0" + Math.floor(abs / 100) + "," + String(abs % 100).padStart(2, "0");
    return negative ? "-\u00a0" + text : text;
  }

  function el(tag, cls, text) {
    var node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function later(fn, ms) {
    timers.push(setTimeout(fn, ms));
  }

  function clearTimers() {
    timers.forEach(clearTimeout);
    timers = [];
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

  // --- media: video or picture by the served content type ---------------------------------------------

  function mediaKind(url) {
    if (mediaKinds[url]) return Promise.resolve(mediaKinds[url]);
    return fetch(url, { method: "HEAD" }).then(function (response) {
      var type = (response.headers.get("content-type") || "").toLowerCase();
      var kind = type.indexOf("video/") === 0 ? "video" : "image";
      if (response.ok) mediaKinds[url] = kind; // media are immutable under their address
      return kind;
    }).catch(function () { return "image"; });
  }

  function mediaUrlsOf(fresh) {
    var urls = [];
    (fresh.slides || []).forEach(function (slide) {
      if (slide.mediaUrl) urls.push(slide.mediaUrl);
      (slide.elements || []).forEach(function (element) {
        if (element && element.mediaUrl) urls.push(element.mediaUrl);
      });
    });
    return urls;
  }

  function mediaNode(url) {
    // Not known yet (not downloaded when the bundle came): shown as a picture now, asked again for next time.
    if (!mediaKinds[url]) mediaKind(url);
    if (mediaKinds[url] === "video") {
      var video = el("video");
      video.muted = true;
      video.defaultMuted = true;
      video.autoplay = true;
      video.loop = true;
      video.playsInline = true;
      video.setAttribute("muted", "");
      video.setAttribute("playsinline", "");
      video.src = url;
      return video;
    }
    var img = el("img");
    img.alt = "";
    img.src = url;
    return img;
  }

  // --- building slides ----------------------------------------------------------------------------------

  function itemNode(item, showAllergens, showDescription, row) {
    var node = el("div", "item" + (item.soldOut ? " sold-out" : ""));
    node.setAttribute("data-row", row);
    node.appendChild(el("span", "name", item.name));
    node.appendChild(el("span", "price", euro(item.priceCents)));
    // Under them the description, then the allergen icons and the sold-out mark: on one line when wide.
    var meta = el("div", "meta");
    if (showDescription && item.description) meta.appendChild(el("span", "desc", item.description));
    var codes = showAllergens && item.allergens ? item.allergens : [];
    if (codes.length || item.soldOut) {
      var marks = el("span", "marks");
      codes.forEach(function (code) {
        var img = el("img");
        img.src = "/signage/v1/allergens/" + encodeURIComponent(code) + ".svg";
        img.alt = code;
        marks.appendChild(img);
      });
      if (item.soldOut) marks.appendChild(el("span", "sold", "uitverkocht"));
      meta.appendChild(marks);
    }
    if (meta.firstChild) node.appendChild(meta);
    return node;
  }

  function itemsBox(columns) {
    var box = el("div", "items");
    box.style.gridTemplateColumns = "repeat(" + Math.max(1, columns || 1) + ", minmax(0, 1fr))";
    return box;
  }

  // A slide's node and, for product slides, its rows (shown page by page when needed).
  function slideView(slide) {
    var node = el("section", "slide anim-" + (slide.animation || "fade"));
    node.setAttribute("data-slide-id", slide.id);
    var view = { node: node, slide: slide, rows: null, box: null, pages: null };
    if (slide.type === "product_list" || slide.type === "product_grid") {
      if (slide.title) node.appendChild(el("h1", "", slide.title));
      if (slide.subtitle) node.appendChild(el("h2", "", slide.subtitle));
      view.columns = Math.max(1, slide.columns || 1);
      view.box = itemsBox(view.columns);
      view.rows = (slide.items || []).map(function (item, i) {
        return itemNode(item, slide.showAllergens, slide.showDescription, i);
      });
      view.rows.forEach(function (row) { view.box.appendChild(row); });
      node.appendChild(view.box);
    } else if (slide.type === "promo") {
      node.classList.add("promo");
      if (slide.mediaUrl) node.appendChild(mediaNode(slide.mediaUrl));
      if (slide.title) node.appendChild(el("h1", "", slide.title));
      if (slide.text) node.appendChild(el("h2", "", slide.text));
      if (slide.priceCents !== undefined && slide.priceCents !== null)
        node.appendChild(el("div", "price", euro(slide.priceCents)));
    } else if (slide.type === "media") {
      node.classList.add("media");
      if (slide.mediaUrl) node.appendChild(mediaNode(slide.mediaUrl));
    } else if (slide.type === "canvas") {
      (slide.elements || []).forEach(function (element, k) {
        if (!element || typeof element !== "object") return;
        var box = el("div", "canvas-el");
        var x = typeof element.x === "number" ? element.x : 0;
        var y = typeof element.y === "number" ? element.y : 0;
        box.style.left = x + "%";
        box.style.top = y + "%";
        if (typeof element.width === "number") box.style.width = element.width + "%";
        else box.style.maxWidth = Math.max(0, 100 - x) + "%";
        if (typeof element.height === "number") box.style.height = element.height + "%";
        else box.style.maxHeight = Math.max(0, 100 - y) + "%";
        if (element.items) {
          var list = itemsBox(element.columns);
          element.items.forEach(function (item, i) {
            list.appendChild(itemNode(item, element.showAllergens, element.showDescription, k + "." + i));
          });
          box.appendChild(list);
        } else if (element.mediaUrl) {
          box.appendChild(mediaNode(element.mediaUrl));
        } else if (element.text) {
          box.appendChild(el("div", "canvas-text", element.text));
        }
        node.appendChild(box);
      });
    }
    return view;
  }

  // --- fitting ------------------------------------------------------------------------------------------

  function holdsAcross(box) {
    return box.scrollWidth <= box.clientWidth + 1;
  }

  function holdsDown(box) {
    return box.scrollHeight <= box.clientHeight + 1;
  }

  function boxesOf(node) {
    return [node].concat(Array.prototype.slice.call(node.querySelectorAll(".items, .item, .canvas-el")));
  }

  function fitsAcross(node) {
    return boxesOf(node).every(holdsAcross);
  }

  function fits(node) {
    return boxesOf(node).every(function (box) { return holdsAcross(box) && holdsDown(box); });
  }

  function setScale(node, scale) {
    node.style.setProperty("--s", scale.toFixed(3));
  }

  // Sets the largest scale from 1 down to MIN_SCALE at which `good` holds; whether one did.
  function largestScale(node, good) {
    for (var scale = 1; scale > MIN_SCALE; scale *= SCALE_STEP) {
      setScale(node, scale);
      if (good()) return true;
    }
    setScale(node, MIN_SCALE);
    return good();
  }

  // Pages of whole grid rows that fit the rows box at the current scale: [first, end) row indexes.
  function pagesAtScale(view) {
    var limit = view.box.clientHeight;
    var pages = [];
    var start = 0;
    var top = null;
    for (var first = 0; first < view.rows.length; first += view.columns) {
      var rowTop = Infinity, rowBottom = 0;
      for (var i = first; i < Math.min(first + view.columns, view.rows.length); i++) {
        rowTop = Math.min(rowTop, view.rows[i].offsetTop);
        rowBottom = Math.max(rowBottom, view.rows[i].offsetTop + view.rows[i].offsetHeight);
      }
      if (top === null) top = rowTop;
      if (rowBottom - top > limit + 1 && first > start) {
        pages.push([start, first]);
        start = first;
        top = rowTop;
      }
    }
    pages.push([start, view.rows.length]);
    return pages;
  }

  // Fits a slide on the stage: the largest text at which it fits. When even the smallest text does not
  // hold a word in its column, words break; when it does not hold all product rows, they are paged, with the
  // largest text that keeps the fewest pages.
  function layout(view) {
    var node = view.node;
    if (largestScale(node, function () { return fits(node); })) return;
    var tight = !fitsAcross(node);
    if (tight) node.classList.add("tight");
    if (!view.rows || view.rows.length === 0) return;
    var fewest = pagesAtScale(view).length;
    if (!tight) {
      largestScale(node, function () { return fitsAcross(node) && pagesAtScale(view).length <= fewest; });
    }
    view.pages = pagesAtScale(view);
    if (view.pages.length > 1) showPage(view, 0);
  }

  function showPage(view, page) {
    var range = view.pages[page];
    view.box.replaceChildren.apply(view.box, view.rows.slice(range[0], range[1]));
  }

  function turnPage(view, page) {
    view.box.classList.add("turning");
    later(function () {
      showPage(view, page);
      view.box.classList.remove("turning");
    }, PAGE_FADE_MS);
  }

  // --- playing ------------------------------------------------------------------------------------------

  function release(node) {
    node.querySelectorAll("video").forEach(function (video) {
      video.pause();
      video.removeAttribute("src");
      video.load();
    });
    if (node.parentNode) node.parentNode.removeChild(node);
  }

  function clearStage() {
    current = null;
    Array.prototype.slice.call(stage.children).forEach(release);
  }

  function showNotice(text) {
    clearStage();
    var notice = el("div", "notice");
    notice.appendChild(el("span", "", text));
    stage.appendChild(notice);
  }

  function enter(slide) {
    clearStage();
    var view = slideView(slide);
    stage.appendChild(view.node);
    layout(view);
    void view.node.offsetWidth; // starts the fade from the hidden state
    view.node.classList.add("shown");
    view.node.querySelectorAll("video").forEach(function (video) {
      var playing = video.play();
      if (playing && playing.catch) playing.catch(function () {});
    });
    current = view;
    // A canvas picture or video takes its size when it loads: fit the slide again then.
    if (!view.rows) {
      view.node.querySelectorAll(".canvas-el img, .canvas-el video").forEach(function (media) {
        var refit = function () { if (current === view) layout(view); };
        media.addEventListener(media.tagName === "VIDEO" ? "loadedmetadata" : "load", refit);
      });
    }
    var duration = Math.max(2000, slide.durationMs || 12000);
    if (view.pages && view.pages.length > 1) {
      var pageMs = duration / view.pages.length;
      for (var page = 1; page < view.pages.length; page++) {
        (function (p) { later(function () { turnPage(view, p); }, p * pageMs - PAGE_FADE_MS); })(page);
      }
    }
    later(next, duration);
  }

  function next() {
    clearTimers();
    var slides = (bundle && bundle.slides || []).filter(playsNow);
    if (!slides.length) {
      if (!stage.querySelector(".notice") || stage.textContent !== EMPTY_TEXT) showNotice(EMPTY_TEXT);
      later(next, EMPTY_RETRY_MS);
      return;
    }
    index = (index + 1) % slides.length;
    var slide = slides[index];
    var old = current;
    if (!old) {
      enter(slide);
      return;
    }
    current = null;
    old.node.classList.remove("shown");
    old.node.classList.add("leaving");
    later(function () { enter(slide); }, FADE_MS);
  }

  function load() {
    var url = "/signage/v1/bundle?s=" + screenNumber + (version ? "&v=" + encodeURIComponent(version) : "");
    fetch(url, { cache: "no-store" }).then(function (response) {
      if (response.status === 304) return null;
      if (!response.ok) throw new Error("status " + response.status);
      return response.json();
    }).then(function (fresh) {
      if (!fresh || !Array.isArray(fresh.slides)) return null;
      return Promise.all(mediaUrlsOf(fresh).map(mediaKind)).then(function () {
        // Nothing playing (a notice on screen): start at once; else the next slide plays the new content.
        var idle = !bundle || !!stage.querySelector(".notice");
        bundle = fresh;
        version = fresh.bundleVersion || "";
        applyBranding(fresh.branding || {});
        if (idle) { index = -1; next(); }
      });
    }).then(function () {
      setTimeout(load, POLL_MS);
    }, function () {
      // Keep playing what we have; without anything yet, say so and ask again soon.
      if (!bundle) showNotice(WAITING_TEXT);
      setTimeout(load, bundle ? POLL_MS : RETRY_MS);
    });
  }

  showNotice(WAITING_TEXT);
  load();
})();
