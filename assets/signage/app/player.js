// The signage player: reads the bundle of its screen, plays the slides in order, each for its durationMs,
// and asks again every 30 seconds with the last bundleVersion (304 when nothing changed). Until a first
// bundle arrives it shows a waiting text and asks again, sooner at first, later when it keeps failing.
//
// The screen never goes blank: the next slide is prepared out of sight (its pictures and videos loaded) while
// the current one stays, from a few seconds before it ends, so that the next one comes on time; a slide that
// has nothing to show (no content, a media file that is missing, broken,
// a picture that does not decode whole, or neither picture nor video) is skipped. A board with one slide keeps it on screen. A new bundle shows at
// once: new prices in the slide on screen, a new design from its first slide.
//
// Every slide is fitted to the screen: its text takes the largest size at which it fits, down to a size
// still readable across a room; the rows of a product slide that still do not fit are shown page by page,
// each page an even share of the slide's time (rows beyond what that time can show are left out, and the
// hub hears of it once). Allergens are named in text, so the player asks the hub for nothing but its
// bundle, its media and such a note: several screens on one machine share the hub's connections.
(function () {
  "use strict";
  var FADE_MS = 400;
  var PAGE_FADE_MS = 300;
  var POLL_MS = 30000;
  var FIRST_RETRY_MS = 2000;
  var EMPTY_RETRY_MS = 10000;
  var MEDIA_WAIT_MS = 10000; // a picture or video that takes longer is tried again the next round
  // A slide prepared for a moment waits for its pictures until this long before it (its layout and fade
  // come after); a picture not there by then is left out of that showing.
  var LAYOUT_MS = 300;
  var SMALLEST_PICTURE_PX = 8; // a picture smaller than this either way is no picture
  var LONGEST_TIMER_MS = 2147483647; // setTimeout wraps above this
  // Pages of a product slide share its durationMs evenly: each at least MIN_PAGE_MS (rows that would need
  // more pages than that allows are left out, and the hub is told once), at most MAX_PAGE_MS (the pages then
  // come round again within the slide's time).
  var MIN_PAGE_MS = 5000;
  var MAX_PAGE_MS = 15000;
  // Rows one slide plays: the register's own bound on a product source, so its slides play every product
  // their time allows; rows past it (a bundle of another kind) are left out as a cut.
  var MAX_ROWS = 200;
  // Font scales of a slide (1 = 3.6vmin): names and prices never below 3.9 vmin, a cap height of about 17
  // arc minutes from 3 m on a 43-inch TV (16 is the common advice for reading comfortably; allergens, at
  // 0.84 of it, about 14: 12 is the advice for such secondary text); big text where there is room.
  var MIN_SCALE = 1.08;
  // Promotions and canvas slides, whose titles and prices are drawn larger and whose boxes the designer
  // placed, may go down to rows of 3 vmin.
  var MIN_FREE_SCALE = 0.84;
  var MAX_SCALE = 2.4;
  var SCALE_STEP = 0.92;
  var WAITING_TEXT = "Menu wordt geladen\u2026";
  var EMPTY_TEXT = "Geen dia's om te tonen";
  // Longest texts shown; longer ones are cut at a word with an ellipsis.
  var LIMITS = { title: 90, subtitle: 160, text: 280, name: 80, description: 140 };
  var DEFAULT_BRANDING = {
    backgroundHex: "#101418", surfaceHex: "#1A2027", textHex: "#F5F7FA", mutedHex: "#9AA5B1",
    accentHex: "#E4572E", fontFamily: "system-ui, -apple-system, 'Segoe UI', Roboto, Arial, sans-serif"
  };
  var ALLERGENS = {
    ei: ["Ei", "#E8B923"], gluten: ["Gluten", "#C8962E"], lupine: ["Lupine", "#9370DB"],
    melk: ["Melk", "#4FA3D1"], mosterd: ["Mosterd", "#D4A017"], noten: ["Noten", "#8B5A2B"],
    pinda: ["Pinda", "#A0522D"], schaaldieren: ["Schaaldieren", "#D9534F"], selderij: ["Selderij", "#5CA35C"],
    sesam: ["Sesam", "#B8860B"], soja: ["Soja", "#6B8E23"], sulfiet: ["Sulfiet", "#8E44AD"],
    vis: ["Vis", "#3A7BD5"], weekdieren: ["Weekdieren", "#20B2AA"]
  };

  var screenNumber = parseInt(document.body.getAttribute("data-screen"), 10) || 1;
  var stage = document.getElementById("stage");
  var bundle = null;
  var version = "";
  var index = -1;
  var current = null; // the slide on screen: a view (see slideView)
  var timers = [];
  var generation = 0; // bumped whenever what plays changes, so late preparations are dropped
  var loadFailures = 0;
  // mediaUrl -> {kind: "video" | "image" | "bad", retryAt: ms}; a kind is known once the hub answered.
  var media = {};
  // mediaUrl -> the question under way, so that two callers ask the hub once.
  var asking = {};

  function now() {
    return Date.now();
  }

  function euro(cents) {
    var negative = cents < 0;
    var abs = Math.abs(cents);
    var text = "\u20ac\u00a0" + Math.floor(abs / 100) + "," + String(abs % 100).padStart(2, "0");
    return negative ? "-\u00a0" + text : text;
  }

  function shorten(text, limit) {
    text = String(text);
    if (text.length <= limit) return text;
    var cut = text.slice(0, limit);
    var space = cut.lastIndexOf(" ");
    if (space > limit * 0.6) cut = cut.slice(0, space);
    return cut.replace(/[\s,.;:]+$/, "") + "\u2026";
  }

  // A number and its unit stay on one line ("Bitterballen 8 st", "Cola 25 cl", "Wijn 0,75 l").
  var UNIT = /(\d)[ \t]+(?=(st|stk|stuk|stuks|cl|dl|ml|l|ltr|liter|g|gr|gram|kg|cm|mm|m|x|pers|personen|%)(?![\p{L}\d]))/giu;
  function keepUnits(text) {
    return String(text).replace(UNIT, "$1\u00a0");
  }

  function el(tag, cls, text) {
    var node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  // setTimeout for any length: waits of more than 2^31 - 1 ms go in steps.
  function later(fn, ms) {
    var due = now() + Math.max(0, ms);
    var step = function () {
      var left = due - now();
      if (left > LONGEST_TIMER_MS) timers.push(setTimeout(step, LONGEST_TIMER_MS));
      else timers.push(setTimeout(fn, Math.max(0, left)));
    };
    step();
  }

  function clearTimers() {
    timers.forEach(clearTimeout);
    timers = [];
  }

  function jitter(ms) {
    return Math.round(ms * (0.75 + Math.random() * 0.5));
  }

  // --- branding: a value the browser cannot use keeps the default ------------------------------------

  function usable(property, value) {
    return typeof value === "string" && value.trim() !== "" && window.CSS && CSS.supports(property, value);
  }

  // A screen marked portrait on a TV that stands landscape is turned a quarter clockwise: the TV was hung
  // turned; a TV hung the other way gets "?draai=links" in its address (turned anticlockwise). The stage
  // keeps the screen's own width and height, which sizes inside it use (--sw, --sh).
  var TURN_LEFT = /(^|[?&])draai=links(&|$)/i.test(location.search);
  function applyOrientation(screen) {
    var turned = !!screen && screen.orientation === "portrait" && window.innerWidth > window.innerHeight;
    stage.classList.toggle("turned", turned);
    stage.classList.toggle("left", turned && TURN_LEFT);
    var root = document.documentElement.style;
    root.setProperty("--sw", (turned ? window.innerHeight : window.innerWidth) / 100 + "px");
    root.setProperty("--sh", (turned ? window.innerWidth : window.innerHeight) / 100 + "px");
  }

  function applyBranding(branding) {
    var root = document.documentElement.style;
    var pick = function (key, property) {
      return usable(property, branding[key]) ? branding[key].trim() : DEFAULT_BRANDING[key];
    };
    root.setProperty("--bg", pick("backgroundHex", "color"));
    root.setProperty("--surface", pick("surfaceHex", "color"));
    root.setProperty("--text", pick("textHex", "color"));
    root.setProperty("--muted", pick("mutedHex", "color"));
    root.setProperty("--accent", pick("accentHex", "color"));
    root.setProperty("--font", pick("fontFamily", "font-family"));
  }

  // Whether the slide plays at the moment `at` (ms; none: now).
  function playsNow(slide, at) {
    var date = new Date(typeof at === "number" ? at : now());
    var day = date.getDay() === 0 ? 7 : date.getDay();
    if (slide.weekdays && slide.weekdays.length && slide.weekdays.indexOf(day) < 0) return false;
    var minute = date.getHours() * 60 + date.getMinutes();
    var start = slide.startMinuteOfDay, end = slide.endMinuteOfDay;
    if (start !== undefined && start !== null && end !== undefined && end !== null) {
      return start <= end ? (minute >= start && minute < end) : (minute >= start || minute < end);
    }
    if (start !== undefined && start !== null) return minute >= start;
    if (end !== undefined && end !== null) return minute < end;
    return true;
  }

  function blank(text) {
    return text === undefined || text === null || String(text).trim() === "";
  }

  // Whether a slide has anything to show at all.
  function hasContent(slide) {
    if (slide.type === "promo")
      return !blank(slide.title) || !blank(slide.subtitle) || !blank(slide.text) ||
             typeof slide.priceCents === "number" || !!slide.mediaUrl;
    if (slide.type === "media") return !!slide.mediaUrl;
    if (slide.type === "canvas")
      return (slide.elements || []).some(function (e) {
        return e && typeof e === "object" && ((e.items && e.items.length) || e.mediaUrl || !blank(e.text));
      });
    return !blank(slide.title) || !blank(slide.subtitle) || (slide.items || []).length > 0;
  }

  // --- media: video or picture by the served content type, asked again when the hub did not answer ------

  function askKind(url) {
    return fetch(url, { method: "HEAD" }).then(function (response) {
      var type = (response.headers.get("content-type") || "").toLowerCase();
      // Media are immutable under their address; one that is neither picture nor video is not asked again soon.
      if (response.ok) {
        if (type.indexOf("video/") === 0) return "video";
        if (type.indexOf("image/") !== 0) return "bad";
        return type.indexOf("svg") >= 0 ? "image" : decodes(url);
      }
      return response.status === 404 ? "missing" : null;
    }, function () { return null; });
  }

  // A picture that does not decode whole (a cut file) is no picture: the browser would draw its first lines
  // over an empty box. "image", "bad", or null when the hub did not answer. The file comes from the browser's
  // cache afterwards (media are immutable under their address).
  function decodes(url) {
    if (!window.createImageBitmap) return Promise.resolve("image");
    return fetch(url).then(function (response) {
      if (!response.ok) return null;
      return response.blob().then(function (blob) { return createImageBitmap(blob); }).then(function (bitmap) {
        if (bitmap.close) bitmap.close();
        return "image";
      }, function () { return "bad"; });
    }, function () { return null; });
  }

  function pause(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // The kind of a media file: "video", "image", or null when it cannot be shown now. A request the hub
  // refused or did not answer is asked again twice, a second apart, before the slide is left for this round.
  function mediaKind(url) {
    var known = media[url];
    if (known && known.kind) return Promise.resolve(known.kind);
    if (known && known.retryAt > now()) return Promise.resolve(null);
    if (asking[url]) return asking[url];
    var tryAgain = function (left) {
      return askKind(url).then(function (kind) {
        if (kind === "video" || kind === "image") {
          media[url] = { kind: kind, fails: 0 };
          return kind;
        }
        if (kind === null && left > 0) return pause(1000).then(function () { return tryAgain(left - 1); });
        // Missing (the register may still fetch it), not a picture or video, or not answered.
        media[url] = { kind: null, fails: 1, retryAt: now() + (kind === "bad" ? 300000 : kind === "missing" ? 60000 : 5000) };
        return null;
      });
    };
    var question = tryAgain(2);
    asking[url] = question;
    var done = function () { delete asking[url]; };
    question.then(done, done);
    return question;
  }

  // A picture or video that could not be drawn: left out, tried again later (sooner after one failure).
  function mediaFailed(url) {
    var fails = ((media[url] && media[url].fails) || 0) + 1;
    media[url] = { kind: null, fails: fails, retryAt: now() + Math.min(300000, 5000 * Math.pow(2, fails - 1)) };
  }

  // The logo's address, when the design has one.
  function logoUrl() {
    var url = bundle && bundle.branding && bundle.branding.logoUrl;
    return typeof url === "string" && url.indexOf("/signage/v1/media/") === 0 ? url : null;
  }

  function hasLogo(slide) {
    return slide.type === "promo" || slide.type === "product_list" || slide.type === "product_grid";
  }

  // A product's picture: an address of the hub, or of the web (http or https); nothing else is asked for.
  function pictureUrl(item) {
    var url = typeof item.imageUrl === "string" ? item.imageUrl.trim() : "";
    return /^(https?:\/\/|\/(?!\/))/i.test(url) ? url : null;
  }

  function mediaUrlsOf(slide) {
    var urls = [];
    if (logoUrl() && hasLogo(slide)) urls.push(logoUrl());
    if (slide.mediaUrl && (slide.type === "promo" || slide.type === "media")) urls.push(slide.mediaUrl);
    if (slide.type === "canvas")
      (slide.elements || []).forEach(function (element) {
        if (element && element.mediaUrl) urls.push(element.mediaUrl);
      });
    return urls;
  }

  function mediaNode(url, kind) {
    if (kind === "video") {
      var video = el("video");
      video.muted = true;
      video.defaultMuted = true;
      video.autoplay = true;
      video.loop = true;
      video.playsInline = true;
      video.preload = "auto";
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

  // Whether a loaded picture decoded whole at a sane size: a cut file loads too (its first lines drawn over
  // an empty box), but gives no bitmap. Works for pictures of other hosts as well.
  function wholePicture(img) {
    if (!(img.naturalWidth >= SMALLEST_PICTURE_PX && img.naturalHeight >= SMALLEST_PICTURE_PX))
      return Promise.resolve(false);
    if (!window.createImageBitmap) return Promise.resolve(true);
    return createImageBitmap(img).then(function (bitmap) {
      if (bitmap.close) bitmap.close();
      return true;
    }, function () { return false; });
  }

  // Resolves "ok" when the picture or video can be drawn, "bad" when it cannot, "late" when it was not there
  // within waitMs.
  function mediaReady(node, waitMs) {
    return new Promise(function (resolve) {
      var done = false;
      var finish = function (ok) {
        if (done) return;
        done = true;
        resolve(ok);
      };
      if (node.tagName === "IMG") {
        var loaded = function () {
          wholePicture(node).then(function (whole) { finish(whole ? "ok" : "bad"); });
        };
        if (node.complete && node.naturalWidth > 0) loaded();
        else if (node.complete && node.getAttribute("src")) return finish("bad");
        else node.addEventListener("load", loaded);
      } else {
        if (node.readyState >= 2) return finish("ok");
        node.addEventListener("loadeddata", function () { finish("ok"); });
      }
      node.addEventListener("error", function () { finish("bad"); });
      setTimeout(function () { finish("late"); }, Math.max(0, waitMs));
    });
  }

  // What is left of the wait for a slide's media: until shortly before the moment it comes (`dueAt`), or
  // MEDIA_WAIT_MS when it comes as soon as it is ready.
  function waitLeft(dueAt) {
    return typeof dueAt === "number" ? Math.max(LAYOUT_MS, dueAt - LAYOUT_MS - now()) : MEDIA_WAIT_MS;
  }

  // A promise that gives `fallback` when `promise` takes longer than waitMs.
  function within(promise, waitMs, fallback) {
    return new Promise(function (resolve) {
      var timer = setTimeout(function () { resolve(fallback); }, Math.max(0, waitMs));
      promise.then(function (value) { clearTimeout(timer); resolve(value); },
                   function () { clearTimeout(timer); resolve(fallback); });
    });
  }

  // --- building slides ----------------------------------------------------------------------------------

  function allergenNode(code) {
    var known = ALLERGENS[String(code).toLowerCase()];
    var node = el("span", "allergen");
    node.setAttribute("data-code", code);
    var dot = el("i");
    dot.style.background = known ? known[1] : "var(--muted, #9AA5B1)";
    node.appendChild(dot);
    node.appendChild(document.createTextNode(known ? known[0] : String(code)));
    return node;
  }

  function itemNode(item, showAllergens, showDescription, row) {
    var node = el("div", "item" + (item.soldOut ? " sold-out" : ""));
    node.setAttribute("data-row", row);
    var picture = pictureUrl(item);
    if (picture && media[picture] && media[picture].retryAt > now()) picture = null; // failed lately
    if (picture) {
      var img = el("img", "pic");
      img.alt = "";
      img.src = picture;
      node.appendChild(img);
      node.classList.add("with-pic");
    }
    node.appendChild(el("span", "name", keepUnits(shorten(item.name || "", LIMITS.name))));
    node.appendChild(el("span", "price", euro(item.priceCents)));
    // Under them the description, then the allergens and the sold-out mark: on one line when wide.
    var meta = el("div", "meta");
    if (showDescription && !blank(item.description))
      meta.appendChild(el("span", "desc", shorten(item.description, LIMITS.description)));
    var codes = showAllergens && Array.isArray(item.allergens) ? item.allergens : [];
    if (codes.length || item.soldOut) {
      var marks = el("span", "marks");
      codes.forEach(function (code) { marks.appendChild(allergenNode(code)); });
      if (item.soldOut) marks.appendChild(el("span", "sold", "uitverkocht"));
      meta.appendChild(marks);
    }
    if (meta.firstChild) node.appendChild(meta);
    return node;
  }

  function itemsBox(columns) {
    var box = el("div", "items");
    setColumns(box, columns);
    return box;
  }

  function setColumns(box, columns) {
    box.style.gridTemplateColumns = "repeat(" + columns + ", minmax(0, 1fr))";
  }

  function wantedColumns(value) {
    var n = Math.floor(Number(value));
    return isFinite(n) && n >= 1 ? n : 1;
  }

  // A slide's node and, for product slides, its rows (shown page by page when needed). `kinds` gives the
  // kind of each media address, null for one that cannot be shown (left out).
  function slideView(slide, kinds) {
    var node = el("section", "slide preparing anim-" + String(slide.animation || "fade").replace(/[^a-z-]/gi, ""));
    node.setAttribute("data-slide-id", slide.id);
    var view = { node: node, slide: slide, rows: null, box: null, pages: null, page: 0, lists: [] };
    var logo = logoUrl() && hasLogo(slide) && kinds[logoUrl()] === "image" ? mediaNode(logoUrl(), "image") : null;
    if (logo) logo.className = "logo";
    if (slide.type === "product_list" || slide.type === "product_grid") {
      node.classList.add(slide.type === "product_grid" ? "grid" : "list");
      // The title with the logo beside it.
      var head = el("div", "head");
      if (!blank(slide.title)) head.appendChild(el("h1", "", shorten(slide.title, LIMITS.title)));
      if (logo) head.appendChild(logo);
      if (head.firstChild) node.appendChild(head);
      if (!blank(slide.subtitle)) node.appendChild(el("h2", "", shorten(slide.subtitle, LIMITS.subtitle)));
      view.box = itemsBox(1);
      view.capped = (slide.items || []).length > MAX_ROWS;
      view.rows = (slide.items || []).slice(0, MAX_ROWS).map(function (item, i) {
        return itemNode(item, slide.showAllergens, slide.showDescription, i);
      });
      view.rows.forEach(function (row) { view.box.appendChild(row); });
      view.lists.push({ box: view.box, wanted: wantedColumns(slide.columns), count: view.rows.length });
      node.appendChild(view.box);
      // Which page of how many, while the rows take more than one.
      view.mark = el("div", "page-mark");
      node.appendChild(view.mark);
    } else if (slide.type === "promo") {
      // The picture right of the texts (the default), under them, or above the title ("inline").
      var position = slide.imagePosition === "bottom" || slide.imagePosition === "inline" ? slide.imagePosition : "right";
      node.classList.add("promo", "pic-" + position);
      if (logo) {
        node.appendChild(logo);
        node.classList.add("with-logo"); // the texts keep clear of it
      }
      var body = el("div", "promo-body");
      var texts = el("div", "promo-texts");
      if (!blank(slide.title)) texts.appendChild(el("h1", "", shorten(slide.title, LIMITS.title)));
      if (!blank(slide.subtitle)) texts.appendChild(el("h2", "subtitle", shorten(slide.subtitle, LIMITS.subtitle)));
      if (!blank(slide.text)) texts.appendChild(el("p", "text", shorten(slide.text, LIMITS.text)));
      if (typeof slide.priceCents === "number") texts.appendChild(el("div", "price", euro(slide.priceCents)));
      var picture = slide.mediaUrl && kinds[slide.mediaUrl] ? mediaNode(slide.mediaUrl, kinds[slide.mediaUrl]) : null;
      if (picture) picture.classList.add("promo-pic");
      if (picture && position === "inline") body.appendChild(picture);
      if (texts.firstChild) body.appendChild(texts);
      if (picture && position !== "inline") body.appendChild(picture);
      node.appendChild(body);
    } else if (slide.type === "media") {
      node.classList.add("media");
      if (slide.mediaUrl && kinds[slide.mediaUrl]) node.appendChild(mediaNode(slide.mediaUrl, kinds[slide.mediaUrl]));
    } else if (slide.type === "canvas") {
      (slide.elements || []).forEach(function (element, k) {
        if (!element || typeof element !== "object") return;
        var box = el("div", "canvas-el");
        var x = typeof element.x === "number" ? Math.min(95, Math.max(0, element.x)) : 0;
        var y = typeof element.y === "number" ? Math.min(95, Math.max(0, element.y)) : 0;
        box.style.left = x + "%";
        box.style.top = y + "%";
        if (typeof element.width === "number") box.style.width = Math.min(100 - x, Math.max(0, element.width)) + "%";
        else box.style.maxWidth = (100 - x) + "%";
        if (typeof element.height === "number") box.style.height = Math.min(100 - y, Math.max(0, element.height)) + "%";
        else box.style.maxHeight = (100 - y) + "%";
        if (element.items && element.items.length) {
          var list = itemsBox(1);
          element.items.slice(0, MAX_ROWS).forEach(function (item, i) {
            list.appendChild(itemNode(item, element.showAllergens, element.showDescription, k + "." + i));
          });
          view.lists.push({ box: list, wanted: wantedColumns(element.columns), count: list.children.length });
          box.appendChild(list);
        } else if (element.mediaUrl) {
          if (!kinds[element.mediaUrl]) return;
          box.appendChild(mediaNode(element.mediaUrl, kinds[element.mediaUrl]));
        } else if (!blank(element.text)) {
          box.appendChild(el("div", "canvas-text", shorten(element.text, LIMITS.text)));
        } else {
          return;
        }
        node.appendChild(box);
      });
    }
    view.hasContent = !!node.querySelector("h1, h2, .text, .price, .item, img:not(.logo), video, .canvas-text");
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
    return [node].concat(Array.prototype.slice.call(
      node.querySelectorAll(".items, .item, .canvas-el, .promo-body, .promo-texts, .promo-texts > *")));
  }

  function fitsAcross(node) {
    return boxesOf(node).every(holdsAcross);
  }

  // What a canvas element shows, as one rectangle.
  function contentRect(box) {
    var parts = box.querySelectorAll(".canvas-text, .item, img, video");
    var r = null;
    Array.prototype.forEach.call(parts, function (part) {
      var b = part.getBoundingClientRect();
      if (b.width === 0 && b.height === 0) return;
      r = r ? { left: Math.min(r.left, b.left), top: Math.min(r.top, b.top), right: Math.max(r.right, b.right),
                bottom: Math.max(r.bottom, b.bottom) } : { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
    });
    return r;
  }

  function meet(a, b) {
    return a && b && a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  }

  // The first two canvas elements whose contents overlap, or null.
  function overlapping(node) {
    var boxes = Array.prototype.slice.call(node.querySelectorAll(".canvas-el"));
    var rects = boxes.map(contentRect);
    for (var i = 0; i < boxes.length; i++)
      for (var j = i + 1; j < boxes.length; j++)
        if (meet(rects[i], rects[j])) return [boxes[i], boxes[j]];
    return null;
  }

  function fits(node) {
    return boxesOf(node).every(function (box) { return holdsAcross(box) && holdsDown(box); }) && !overlapping(node);
  }

  function setScale(node, scale) {
    node.style.setProperty("--s", scale.toFixed(3));
  }

  // Sets the largest scale from MAX_SCALE down to MIN_SCALE at which `good` holds; whether one did.
  function smallestScale(node) {
    return node.classList.contains("list") || node.classList.contains("grid") ? MIN_SCALE : MIN_FREE_SCALE;
  }

  function largestScale(node, good) {
    var least = smallestScale(node);
    for (var scale = MAX_SCALE; scale > least; scale *= SCALE_STEP) {
      setScale(node, scale);
      if (good()) return true;
    }
    setScale(node, least);
    return good();
  }

  // Pages of whole grid rows that fit the rows box at the current scale: [first, end) row indexes.
  function pagesAtScale(view) {
    var limit = view.box.clientHeight;
    var columns = view.lists[0].columns;
    var pages = [];
    var start = 0;
    var top = null;
    for (var first = 0; first < view.rows.length; first += columns) {
      var rowTop = Infinity, rowBottom = 0;
      for (var i = first; i < Math.min(first + columns, view.rows.length); i++) {
        rowTop = Math.min(rowTop, view.rows[i].offsetTop);
        rowBottom = Math.max(rowBottom, view.rows[i].offsetTop + view.rows[i].offsetHeight);
      }
      if (top === null) top = rowTop;
      if (rowBottom - top > limit - 1 && first > start) { // offsets are whole pixels: keep one spare
        pages.push([start, first]);
        start = first;
        top = rowTop;
      }
    }
    pages.push([start, view.rows.length]);
    return pages;
  }

  // Columns of each list: as the design asks, but no more than the screen holds with a price beside a name.
  function fitColumns(view) {
    var node = view.node;
    var fontPx = parseFloat(getComputedStyle(stage).fontSize) || 16;
    var vmin = Math.min(stage.clientWidth, stage.clientHeight) / 100;
    var smallest = smallestScale(node) * 3.6 * vmin || fontPx;
    view.lists.forEach(function (list) {
      var room = Math.max(1, Math.floor(list.box.clientWidth / (smallest * 11)));
      list.columns = Math.max(1, Math.min(list.wanted, room, Math.max(1, list.count)));
      setColumns(list.box, list.columns);
    });
    // Fewer columns while a word does not fit its column even with the smallest text.
    setScale(node, smallestScale(node));
    view.lists.forEach(function (list) {
      while (list.columns > 1 && !Array.prototype.every.call(list.box.children, holdsAcross)) {
        list.columns -= 1;
        setColumns(list.box, list.columns);
      }
      list.most = list.columns;
    });
  }

  function overlapsOthers(node, box) {
    var mine = contentRect(box);
    return Array.prototype.some.call(node.querySelectorAll(".canvas-el"), function (other) {
      return other !== box && meet(mine, contentRect(other));
    });
  }

  // Names that take more than one line.
  function wrappedNames(box) {
    return Array.prototype.filter.call(box.querySelectorAll(".name"), function (name) {
      if (!name.firstChild) return false;
      var range = document.createRange();
      range.selectNodeContents(name);
      var lines = {};
      Array.prototype.forEach.call(range.getClientRects(), function (r) { lines[Math.round(r.top)] = true; });
      return Object.keys(lines).length > 1;
    }).length;
  }

  // A short list takes the number of columns (up to the design's) that gives it the largest text: a list
  // the one that keeps its names on one line, then the largest text, then the fewest columns; a grid the
  // largest text, then the most columns.
  function bestColumns(view) {
    var node = view.node;
    var list = view.lists[0];
    var most = list.columns;
    if (view.rows.length > 60) return;
    var grid = view.slide.type === "product_grid";
    var best = null;
    for (var c = most; c >= 1; c--) {
      list.columns = c;
      setColumns(list.box, c);
      var fitted = null;
      for (var scale = MAX_SCALE; scale >= smallestScale(node) - 0.001; scale *= SCALE_STEP) {
        setScale(node, scale);
        if (!fits(node)) continue;
        var whole = !grid && wrappedNames(list.box) === 0;
        if (!fitted) fitted = { columns: c, scale: scale, whole: whole };
        if (whole) { fitted = { columns: c, scale: scale, whole: true }; break; }
        if (grid) break;
      }
      if (!fitted) continue;
      var better = !best || (fitted.whole && !best.whole) ||
                   (fitted.whole === best.whole &&
                    (grid ? fitted.scale > best.scale + 0.001 : fitted.scale >= best.scale - 0.001));
      if (better) best = fitted;
    }
    list.columns = best ? best.columns : most;
    setColumns(list.box, list.columns);
    view.whole = !!(best && best.whole);
  }

  // Canvas texts that still overlap another element at the smallest text are cut short, or left out.
  function separateCanvas(node) {
    for (var guard = 0; guard < 20; guard++) {
      var pair = overlapping(node);
      if (!pair) return;
      var box = pair[1].querySelector(".canvas-text") ? pair[1] : pair[0].querySelector(".canvas-text") ? pair[0] : pair[1];
      var holder = box.querySelector(".canvas-text");
      if (!holder) { box.remove(); continue; }
      var full = holder.textContent;
      var lo = 0, hi = full.length;
      while (lo < hi) {
        var mid = Math.ceil((lo + hi) / 2);
        holder.textContent = shorten(full, mid);
        if (overlapsOthers(node, box)) hi = mid - 1;
        else lo = mid;
      }
      if (lo < 4) box.remove();
      else holder.textContent = shorten(full, lo);
    }
  }

  // Fits a slide on the stage: the largest text at which it fits. When even the smallest text does not
  // hold a word in its column, words break; when it does not hold all product rows, they are paged, with the
  // largest text that keeps the fewest pages.
  function layout(view) {
    var node = view.node;
    if (view.lists.length) fitColumns(view);
    if (view.rows) bestColumns(view);
    // A list whose names fit on one line keeps them so.
    if (largestScale(node, function () { return fits(node) && (!view.whole || wrappedNames(view.box) === 0); }))
      return spreadRows(view);
    // A picture right of texts that do not fit beside it even at the smallest size goes under them.
    if (node.classList.contains("pic-right")) {
      node.classList.replace("pic-right", "pic-bottom");
      if (largestScale(node, function () { return fits(node); })) return;
    }
    if (node.querySelector(".canvas-el")) separateCanvas(node);
    var tight = !fitsAcross(node);
    if (tight) node.classList.add("tight");
    if (!view.rows || view.rows.length === 0) {
      largestScale(node, function () { return fits(node); });
      return;
    }
    var fewest = pagesAtScale(view).length;
    if (fewest > pagesAllowed(view.slide) || view.capped) fillSmallest(view);
    else if (!tight) {
      largestScale(node, function () { return fitsAcross(node) && pagesAtScale(view).length <= fewest; });
    }
    view.pages = pagesAtScale(view);
    fitPagesInTime(view);
    balancePages(view);
    if (view.pages.length > 1 || view.node.hasAttribute("data-cut")) showPage(view, 0);
  }

  // Pages as they filled (as many rows as fit on each), evened out to the same number of lines on each (the
  // last one not left half empty) only when each such page still fits: evening never costs a row or adds
  // a page, so one tall row does not set every page.
  function balancePages(view) {
    if (!view.pages || view.pages.length < 2) return;
    var rows = view.rows;
    var columns = view.lists[0].columns;
    var end = view.pages[view.pages.length - 1][1];
    var perPage = Math.ceil(Math.ceil(end / columns) / view.pages.length) * columns;
    var balanced = [];
    for (var first = 0; first < end; first += perPage) {
      var last = Math.min(end, first + perPage);
      if (!holdsRows(view, first, last)) return;
      balanced.push([first, last]);
    }
    if (balanced.length === view.pages.length) view.pages = balanced;
  }

  // Whether rows [first, end) fit the rows box on one page.
  function holdsRows(view, first, end) {
    var rows = view.rows;
    var top = Infinity, bottom = 0;
    for (var i = first; i < end; i++) {
      top = Math.min(top, rows[i].offsetTop);
      bottom = Math.max(bottom, rows[i].offsetTop + rows[i].offsetHeight);
    }
    return bottom - top <= view.box.clientHeight - 1; // offsets are whole pixels: keep one spare
  }

  // How many pages the slide's time allows, each at least MIN_PAGE_MS.
  function pagesAllowed(slide) {
    return Math.max(1, Math.floor(durationOf(slide) / MIN_PAGE_MS));
  }

  // More rows than the time's pages hold even at the smallest text: every page at the smallest text, in the
  // number of columns (up to what fits across) whose pages show the most rows, so the fewest are left out.
  function fillSmallest(view) {
    var node = view.node;
    var list = view.lists[0];
    var allowed = pagesAllowed(view.slide);
    var best = null;
    setScale(node, smallestScale(node));
    for (var c = 1; c <= Math.max(1, list.most || list.columns); c++) {
      list.columns = c;
      setColumns(list.box, c);
      if (c > 1 && !fitsAcross(node)) break;
      var shown = shownOnPages(view, allowed);
      if (!best || shown > best.shown) best = { columns: c, shown: shown };
    }
    // More columns than the design asks, while every word still fits its column: when they would show more
    // rows, the hub hears it with the cut, so the register can say so.
    view.wider = null;
    if ((list.most || list.columns) >= list.wanted) {
      for (var w = list.wanted + 1; w <= list.wanted + 3; w++) {
        list.columns = w;
        setColumns(list.box, w);
        if (!fitsAcross(node) || !Array.prototype.every.call(list.box.children, holdsAcross)) break;
        var more = shownOnPages(view, allowed);
        if (more > best.shown && (!view.wider || more > view.wider.shown)) view.wider = { columns: w, shown: more };
      }
    }
    list.columns = best.columns;
    setColumns(list.box, list.columns);
  }

  // The rows the first `allowed` pages show at the current layout, each page as full as it fits.
  function shownOnPages(view, allowed) {
    var pages = pagesAtScale(view);
    return pages.length <= allowed ? view.rows.length : pages[allowed - 1][1];
  }

  // The pages that fit in the slide's time, each long enough to read; the rows of the others are left out,
  // which the hub hears (the register shows it in its signage settings, so the slide can get more time or
  // fewer rows).
  function fitPagesInTime(view) {
    var most = pagesAllowed(view.slide);
    var of = (view.slide.items || []).length;
    if (view.pages.length <= most) {
      if (view.capped) view.node.setAttribute("data-cut", view.rows.length + "/" + of);
      return;
    }
    var needed = view.pages.length;
    view.pages = view.pages.slice(0, most);
    var shown = view.pages[most - 1][1];
    view.rows = view.rows.slice(0, shown);
    view.node.setAttribute("data-cut", shown + "/" + of);
    if (view.wider) view.node.setAttribute("data-wider", view.wider.shown + "/" + view.wider.columns);
    tellHub(view.slide, needed, most, shown, view.wider);
  }

  // Told again when the count changes, with a new bundle, and every few minutes while the slide plays, so
  // the register's count stays current (it forgets a note that is not repeated).
  var TELL_AGAIN_MS = 600000;
  var told = {};
  function tellHub(slide, needed, pages, shown, wider) {
    var key = String(slide.id);
    var last = told[key];
    if (last && last.version === version && last.shown === shown && now() - last.at < TELL_AGAIN_MS) return;
    told[key] = { version: version, shown: shown, at: now() };
    var query = "s=" + screenNumber + "&slide=" + encodeURIComponent(String(slide.id)) + "&pages=" + needed +
                "&fits=" + pages + "&rows=" + shown + "&of=" + (slide.items || []).length + "&ms=" + durationOf(slide) +
                (wider ? "&wider=" + wider.shown + "&cols=" + wider.columns : "");
    fetch("/signage/v1/note?" + query, { cache: "no-store" }).catch(function () {});
  }

  function showPage(view, page) {
    var range = view.pages[page];
    view.page = page;
    view.box.replaceChildren.apply(view.box, view.rows.slice(range[0], range[1]));
    if (view.mark) view.mark.textContent = view.pages.length > 1 ? (page + 1) + "/" + view.pages.length : "";
  }

  // Rows that leave room below them spread over the slide, a little apart, so the list fills the screen.
  function spreadRows(view) {
    if (!view.rows || view.rows.length < 2 || (view.pages && view.pages.length > 1)) return;
    var box = view.box;
    var shown = Array.prototype.slice.call(box.children);
    if (shown.length < 2) return;
    var top = shown[0].offsetTop, bottom = 0;
    shown.forEach(function (row) { bottom = Math.max(bottom, row.offsetTop + row.offsetHeight); });
    var lines = Math.ceil(shown.length / Math.max(1, view.lists[0].columns));
    var free = box.clientHeight - (bottom - top) - 2;
    if (lines < 2 || free <= 0) return;
    var em = parseFloat(getComputedStyle(view.node).fontSize) || 16;
    var gap = parseFloat(getComputedStyle(box).rowGap) || 0;
    box.style.rowGap = (gap + Math.min(free / (lines - 1), 1.2 * em)) + "px";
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

  function clearStage(keep) {
    Array.prototype.slice.call(stage.children).forEach(function (node) { if (node !== keep) release(node); });
  }

  function showNotice(text) {
    generation++;
    clearTimers();
    current = null;
    clearStage();
    var notice = el("div", "notice");
    notice.appendChild(el("span", "", text));
    stage.appendChild(notice);
  }

  // Each page's time: the slide's time shared evenly by its pages, gone through once or, for a long slide,
  // as many times as keeps a page at most MAX_PAGE_MS.
  function pageMsOf(view) {
    var duration = durationOf(view.slide);
    var rounds = Math.max(1, Math.ceil(duration / (view.pages.length * MAX_PAGE_MS)));
    return duration / (view.pages.length * rounds);
  }

  function durationOf(slide) {
    var ms = Number(slide.durationMs);
    return Math.max(2000, isFinite(ms) && ms > 0 ? ms : 12000);
  }

  // The next slide is built this long before the one on screen ends, and comes when the time is up.
  var PREPARE_MS = 4000;
  // Schedules the page turns and the end of the slide on screen; `leftMs` is what remains of its time.
  function schedule(view, leftMs) {
    clearTimers();
    schedulePages(view);
    var endsAt = now() + Math.max(0, leftMs);
    later(warmUpcoming, Math.max(0, leftMs - WARM_MS));
    later(function () { next(endsAt); }, Math.max(0, leftMs - PREPARE_MS));
  }

  // A few seconds before a slide ends, the kinds of the media of the slides that may follow are asked, so
  // the next slide (and any that has nothing to show) is ready when the time is up.
  var WARM_MS = 3000;
  function warmUpcoming() {
    var slides = playable();
    for (var i = 1; i <= slides.length; i++) {
      var slide = slides[(index + i) % slides.length];
      if (hasContent(slide)) mediaUrlsOf(slide).forEach(mediaKind);
    }
  }

  // The next page turn of the slide on screen, counted from the moment its first page came: page k comes at
  // k page times, the last one stays until the slide ends (no turn just before).
  function schedulePages(view) {
    if (!view.pages || view.pages.length < 2) return;
    var pageMs = pageMsOf(view);
    var k = Math.floor((now() - view.startedAt + PAGE_FADE_MS) / pageMs) + 1;
    var at = view.startedAt + k * pageMs;
    if (at > view.endsAt - pageMs / 2) return;
    later(function () {
      if (current !== view) return;
      turnPage(view, k % view.pages.length);
      later(function () { schedulePages(view); }, PAGE_FADE_MS + 1);
    }, at - PAGE_FADE_MS - now());
  }

  // How long the slide stays: its durationMs.
  function timeOf(view) {
    return durationOf(view.slide);
  }

  function startVideos(node, onBroken) {
    node.querySelectorAll("video").forEach(function (video) {
      video.addEventListener("error", onBroken);
      var playing = video.play();
      if (playing && playing.catch) playing.catch(function () {});
    });
  }

  function show(view) {
    var old = current;
    var reveal = function () {
      clearStage(view.node);
      view.node.classList.remove("preparing");
      void view.node.offsetWidth; // starts the fade from the hidden state
      view.node.classList.add("shown");
      current = view;
      view.startedAt = now();
      view.endsAt = view.startedAt + timeOf(view);
      startVideos(view.node, function () {
        // A video that breaks while it plays: the next slide at once.
        if (current === view) { mediaFailed(this.getAttribute("src")); next(); }
      });
      schedule(view, timeOf(view));
      refreshCurrent(); // a bundle that came while it was prepared
    };
    if (!old) return reveal();
    current = null;
    old.node.classList.remove("shown");
    old.node.classList.add("leaving");
    clearTimers();
    later(reveal, FADE_MS);
  }

  // Builds the slide out of sight and waits for its media, until shortly before `dueAt` (the moment it comes,
  // ms) when given; resolves the view, or null when it has nothing to show. A picture or video not there in
  // time is left out of this showing (a product's row stays), so the slide comes on time.
  function prepare(slide, dueAt) {
    if (!hasContent(slide)) return Promise.resolve(null);
    var urls = mediaUrlsOf(slide);
    return Promise.all(urls.map(function (url) {
      return within(mediaKind(url), waitLeft(dueAt), null);
    })).then(function (found) {
      var kinds = {};
      urls.forEach(function (url, i) { kinds[url] = found[i]; });
      var view = slideView(slide, kinds);
      if (!view.hasContent) return null;
      stage.appendChild(view.node);
      var pieces = Array.prototype.slice.call(view.node.querySelectorAll("img, video"));
      var waitMs = waitLeft(dueAt);
      return Promise.all(pieces.map(function (piece) { return mediaReady(piece, waitMs); })).then(function (ready) {
        ready.forEach(function (state, i) {
          if (state === "ok") return;
          mediaFailed(pieces[i].getAttribute("src"));
          var own = pieces[i].classList.contains("pic") || pieces[i].classList.contains("logo");
          if (own && pieces[i].parentNode) pieces[i].parentNode.classList.remove("with-pic");
          var holder = own ? pieces[i] : pieces[i].closest(".canvas-el") || pieces[i];
          release(holder);
        });
        view.hasContent = !!view.node.querySelector("h1, h2, .text, .price, .item, img:not(.logo), video, .canvas-text");
        if (!view.hasContent) {
          release(view.node);
          return null;
        }
        layout(view);
        return view;
      });
    });
  }

  function playable(at) {
    return (bundle && bundle.slides || []).filter(function (slide) { return playsNow(slide, at); });
  }

  // The next slide that can be shown, trying each slide of the board at most once; it comes at showAt
  // (a moment in ms) when that is still to come, else at once.
  function next(showAt) {
    var early = typeof showAt === "number" && showAt > now();
    var at = early ? showAt : now(); // when the next slide comes
    // Early, the slide on screen plays on: its page turns stay.
    if (!early) clearTimers();
    var mine = ++generation;
    // A bundle that comes meanwhile reaches the slide when it is shown (show, refreshCurrent).
    var when = function (fn) {
      var wait = at - now();
      if (wait > 0) later(function () { if (mine === generation) fn(); }, wait);
      else fn();
    };
    var slides = playable(at);
    if (!slides.length) {
      when(function () {
        if (!stage.querySelector(".notice") || stage.textContent !== EMPTY_TEXT) showNotice(EMPTY_TEXT);
        later(next, EMPTY_RETRY_MS);
      });
      return;
    }
    var tried = 0;
    var attempt = function () {
      if (mine !== generation) return;
      if (tried >= slides.length) {
        // Nothing could be shown this round: keep what is on screen, or say so; try again soon.
        if (current) {
          current.endsAt = Math.max(now(), at) + 5000;
          schedule(current, current.endsAt - now());
        }
        else {
          if (stage.textContent !== EMPTY_TEXT) showNotice(EMPTY_TEXT);
          later(next, 5000);
        }
        return;
      }
      tried++;
      index = (index + 1) % slides.length;
      var slide = slides[index];
      // One slide that plays on: it stays, without fading out and in.
      // Its pages start again from the first, so each keeps its share of the time.
      if (current && current.slide === slide && slides.length === 1) {
        when(function () {
          var paged = current.pages && current.pages.length > 1;
          current.startedAt = now() + (paged ? PAGE_FADE_MS : 0);
          current.endsAt = current.startedAt + timeOf(current);
          schedule(current, current.endsAt - now());
          if (paged && current.page !== 0) turnPage(current, 0);
        });
        return;
      }
      prepare(slide, early ? at : undefined).then(function (view) {
        if (mine !== generation) { if (view) release(view.node); return; }
        if (!view) return attempt();
        // Ready early: its videos wait, out of sight, until it comes.
        view.node.querySelectorAll("video").forEach(function (video) { video.pause(); });
        when(function () { show(view); });
      }, function () { if (mine === generation) attempt(); });
    };
    attempt();
  }

  function sameDesign(a, b) {
    var ids = function (x) { return (x.slides || []).map(function (s) { return String(s.id); }).join("\u0000"); };
    return ids(a) === ids(b);
  }

  // A slide on screen with at most this much time left finishes before a new design starts.
  var FINISH_MS = 15000;
  // A new bundle while a slide plays: the same design shows its new content at once in the slide on
  // screen; a new design starts from its first slide once the slide on screen has had its time (at once
  // when that is more than FINISH_MS away, or the screen turned).
  function takeBundle(fresh) {
    var old = bundle;
    bundle = fresh;
    version = fresh.bundleVersion || "";
    applyBranding(fresh.branding || {});
    var wasTurned = stage.classList.contains("turned");
    applyOrientation(fresh.screen);
    if (old && wasTurned !== stage.classList.contains("turned")) old = null; // laid out anew
    if (!old || !sameDesign(old, fresh)) {
      index = -1;
      if (current && current.endsAt - now() <= FINISH_MS) {
        generation++; // a preparation of the old design's next slide is dropped
        schedule(current, current.endsAt - now());
        return;
      }
      next();
      return;
    }
    refreshCurrent();
  }

  // The slide on screen with the content of the bundle: rebuilt in place, without a fade, for the rest of its
  // time, when its content changed.
  function refreshCurrent() {
    var playing = current;
    if (!playing || !bundle) return;
    var slide = null;
    bundle.slides.forEach(function (s) { if (String(s.id) === String(playing.slide.id)) slide = s; });
    if (slide === playing.slide) return;
    if (!slide || JSON.stringify(slide) === JSON.stringify(playing.slide)) {
      if (slide) playing.slide = slide;
      return;
    }
    index = Math.max(-1, playable().indexOf(slide));
    var mine = ++generation;
    prepare(slide).then(function (view) {
      if (mine !== generation || current !== playing) { if (view) release(view.node); return; }
      if (!view) return next();
      if (view.pages && playing.pages && view.pages.length > 1) showPage(view, Math.min(playing.page, view.pages.length - 1));
      clearStage(view.node);
      view.node.classList.add("instant", "shown");
      view.node.classList.remove("preparing");
      current = view;
      view.startedAt = playing.startedAt;
      view.endsAt = playing.endsAt;
      startVideos(view.node, function () { if (current === view) next(); });
      schedule(view, Math.max(0, playing.endsAt - now()));
    });
  }

  function load() {
    var url = "/signage/v1/bundle?s=" + screenNumber + (version ? "&v=" + encodeURIComponent(version) : "");
    fetch(url, { cache: "no-store" }).then(function (response) {
      if (response.status === 304) return null;
      if (!response.ok) throw new Error("status " + response.status);
      return response.json();
    }).then(function (fresh) {
      loadFailures = 0;
      if (fresh && Array.isArray(fresh.slides) && (fresh.bundleVersion || "") !== version) takeBundle(fresh);
      setTimeout(load, POLL_MS);
    }).catch(function () {
      // Keep playing what we have; without anything yet, say so and ask again: soon at first, then less often,
      // each screen at its own moment.
      loadFailures++;
      if (!bundle) {
        if (!stage.querySelector(".notice")) showNotice(WAITING_TEXT);
        setTimeout(load, jitter(Math.min(POLL_MS, FIRST_RETRY_MS * Math.pow(2, loadFailures - 1))));
      } else {
        setTimeout(load, jitter(Math.min(POLL_MS, FIRST_RETRY_MS * Math.pow(2, loadFailures - 1))));
      }
    });
  }

  // The styles may come later than the script (the page asks again for what did not arrive).
  function start() {
    if (getComputedStyle(stage).position !== "absolute") return setTimeout(start, 250);
    applyOrientation(null);
    showNotice(WAITING_TEXT);
    load();
  }

  window.venquilSignagePlayer = true;
  start();
})();
