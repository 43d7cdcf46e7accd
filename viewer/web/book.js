/* The flip-book viewer of a book published by Pagora.
 *
 * It reads what a publish leaves in the folder: the page images
 * (<pagedir>/<n>.<fileext>), their thumbnails and larger images when setting.js
 * names them, setting.js (setting.xml as a string, because a page opened from
 * disk may not read a neighbouring XML file) and the copied background music.
 * Nothing is loaded from anywhere else.
 *
 * The book is a row of "views": in spread mode view 0 is the cover alone and
 * view k shows pages 2k and 2k+1; in single mode view k shows page k+1. A turn
 * moves one view on or back: a leaf with a front and a back face is rotated
 * about the spine while the pages under it already show the next view. Only
 * the images of the views near the current one are kept, so a book of many
 * hundred pages opens and turns as fast as a short one.
 */
(function () {
  'use strict';

  // ---- settings ------------------------------------------------------------

  const DEFAULTS = Object.freeze({
    pageWidth: 800,
    pageHeight: 600,
    pageCount: 0,
    pageDir: 'Images',
    fileExt: 'jpg',
    logo: '',
    logoUrl: '',
    bgSound: '',
    rightToLeft: false,
    hideSeam: false,
    print: true,
    thumbnails: true,
    controlBar: true,
    fullScreenButton: true,
    autoFlipSpeed: 10,
    backColour: '#cccccc',
  });

  // Numbers read as the publisher writes them: leading blanks skipped, reading
  // stops at the first character that is not a digit, no digits give 0.
  function readInt(text, fallback) {
    if (text === null) return fallback;
    const n = parseInt(text.trim(), 10);
    return Number.isFinite(n) ? n : 0;
  }

  // The last folder name only, so a crafted value cannot point the viewer
  // anywhere but below its own folder.
  function safeFolder(text) {
    const parts = String(text || '').split(/[\\/]+/).filter((p) => p && p !== '.' && p !== '..');
    return parts.length ? encodeURIComponent(parts[parts.length - 1]) : DEFAULTS.pageDir;
  }

  // setting.xml holds the music's path as the user chose it; the publish
  // copies the file beside the book under its own name.
  function musicFileName(path) {
    const name = String(path || '').split(/[\\/]/).pop().trim();
    return name && name !== '.' && name !== '..' ? name : '';
  }

  function parseSettings(xmlText, backColour) {
    const doc = new DOMParser().parseFromString(xmlText, 'application/xml');
    if (doc.getElementsByTagName('parsererror').length || !doc.documentElement) {
      return { error: 'The settings of this book cannot be read.' };
    }
    const root = doc.documentElement;
    const text = (name) => {
      for (let e = root.firstElementChild; e; e = e.nextElementSibling) {
        if (e.localName === name) return e.textContent;
      }
      return null;
    };
    const flag = (name, fallback) => readInt(text(name), fallback ? 1 : 0) !== 0;
    const s = {
      pageWidth: readInt(text('pagewidth'), DEFAULTS.pageWidth),
      pageHeight: readInt(text('pageheight'), DEFAULTS.pageHeight),
      pageCount: Math.min(Math.max(readInt(text('pagecount'), 0), 0), 100000),
      pageDir: safeFolder(text('pagedir') || DEFAULTS.pageDir),
      fileExt: /^[A-Za-z0-9]{1,10}$/.test((text('fileext') || '').trim()) ? text('fileext').trim() : DEFAULTS.fileExt,
      logo: (text('logo') || '').trim(),
      logoUrl: (text('logourl') || '').trim(),
      bgSound: musicFileName(text('bgsound')),
      rightToLeft: flag('righttoleft', DEFAULTS.rightToLeft),
      hideSeam: flag('hidesew', DEFAULTS.hideSeam),
      print: flag('print', DEFAULTS.print),
      thumbnails: flag('thumbnails', DEFAULTS.thumbnails),
      controlBar: flag('controlbar', DEFAULTS.controlBar),
      fullScreenButton: flag('fullscreenbutton', DEFAULTS.fullScreenButton),
      autoFlipSpeed: Math.max(readInt(text('autoflipspeed'), DEFAULTS.autoFlipSpeed), 0),
      backColour: /^#[0-9a-fA-F]{6}$/.test(backColour || '') ? backColour : DEFAULTS.backColour,
    };
    if (s.logo === '[null]') s.logo = '';
    if (!/^https?:\/\//i.test(s.logoUrl)) s.logoUrl = '';
    if (s.pageWidth <= 0 || s.pageHeight <= 0) {
      s.pageWidth = DEFAULTS.pageWidth;
      s.pageHeight = DEFAULTS.pageHeight;
    }
    return { settings: s };
  }

  // A folder below the book's as setting.js names it ("Images/thumbs"): plain
  // names only, so it cannot lead anywhere else; '' when it is anything else.
  function safePath(text) {
    if (typeof text !== 'string' || !text) return '';
    const parts = text.split('/');
    if (parts.some((p) => !p || p === '.' || p === '..' || p.includes('\\'))) return '';
    return parts.map(encodeURIComponent).join('/');
  }

  // The image folders a publish found beside the pages: thumbnails for the
  // strip and stand-ins, and larger pages for zoom and high-density screens.
  function imageFolders(book, pageCount) {
    const thumbDir = safePath(book.thumbnailFolder);
    const largeDir = safePath(book.largeFolder);
    const listed = largeDir && Array.isArray(book.largePages) ? book.largePages : [];
    const largePages = new Set(listed.filter((n) => Number.isInteger(n) && n >= 1 && n <= pageCount));
    return { thumbDir, largeDir, largePages };
  }

  async function fetchSettingsXml() {
    try {
      const response = await fetch('setting.xml', { cache: 'no-cache' });
      return response.ok ? await response.text() : null;
    } catch (e) {
      return null;
    }
  }

  // Over http(s) setting.xml itself is read first, so an edit made to it
  // after publishing counts; from disk, and whenever it cannot be had or
  // read, setting.js's copy is the way in. setting.js alone knows the page
  // background and the image folders, and gives them either way.
  async function loadSettings() {
    const book = window.pagoraBook || {};
    let loaded = null;
    if (/^https?:$/.test(location.protocol)) {
      const xml = await fetchSettingsXml();
      if (xml !== null) loaded = parseSettings(xml, book.backColour);
    }
    if ((!loaded || loaded.error) && typeof book.settingsXml === 'string') {
      loaded = parseSettings(book.settingsXml, book.backColour);
    }
    if (!loaded) {
      return { error: 'This book cannot be shown: its settings (setting.js) are missing. Publish the book again.' };
    }
    if (loaded.settings) Object.assign(loaded.settings, imageFolders(book, loaded.settings.pageCount));
    return loaded;
  }

  // ---- geometry (no DOM) ---------------------------------------------------

  function viewCount(pages, spread) {
    return spread ? Math.floor(pages / 2) + 1 : pages;
  }
  function viewOfPage(page, spread) {
    return spread ? Math.floor(page / 2) : page - 1;
  }
  // The pages of a view: near is the one read first (left in a left-to-right
  // book), far the other; single mode uses far alone.
  function pagesOfView(view, pages, spread) {
    if (!spread) return { near: null, far: view + 1 <= pages ? view + 1 : null };
    const near = 2 * view;
    const far = 2 * view + 1;
    return { near: near >= 1 && near <= pages ? near : null, far: far <= pages ? far : null };
  }
  // Spreads on windows wider than tall, unless the two pages would be far
  // smaller than one page alone.
  function chooseSpread(availW, availH, pageW, pageH) {
    if (availW <= availH) return false;
    const single = Math.min(availW / pageW, availH / pageH);
    const spread = Math.min(availW / (2 * pageW), availH / pageH);
    return spread >= 0.5 * single;
  }
  function clamp(v, lo, hi) {
    return Math.min(Math.max(v, lo), hi);
  }

  // ---- page images ---------------------------------------------------------

  // Resolves once img is decoded and can be drawn at once; rejects when it
  // cannot be loaded.
  function whenDecoded(img) {
    return new Promise((resolve, reject) => {
      img.addEventListener('error', reject, { once: true });
      img.decode().then(resolve, () => {
        // decode() also gives up when the image changes under it: judge by
        // what was loaded in the end.
        if (img.complete) {
          if (img.naturalWidth) resolve();
          else reject(new Error('not loaded'));
        } else {
          img.addEventListener('load', resolve, { once: true });
        }
      });
    });
  }

  function pictureOf(src, className) {
    const img = document.createElement('img');
    img.draggable = false;
    img.alt = '';
    if (className) img.className = className;
    img.src = src;
    return img;
  }

  function missingPage(page) {
    const div = document.createElement('div');
    div.className = 'missing';
    div.textContent = 'Page ' + page + ' is missing.';
    return div;
  }

  // A page on a sheet of its own. The page image shows only once it is
  // decoded, so it never appears as a white sheet filling in; until then the
  // sheet holds a stand-in (the page's thumbnail, when the book has them) and
  // a quiet loading sign. On high-density screens the page comes from its
  // larger image when the book has one.
  function makeSheet(page, urls) {
    const sheet = document.createElement('div');
    sheet.className = 'sheet loading';
    const img = pictureOf(urls.page(page), 'page');
    img.alt = 'Page ' + page;
    const large = urls.large(page);
    if (large) img.srcset = urls.page(page) + ' 1x, ' + large + ' 2x';
    sheet.append(img);
    // An image from the cache needs no stand-in.
    const thumb = img.complete ? null : urls.thumb(page);
    if (thumb) {
      const standIn = pictureOf(thumb, 'stand-in');
      standIn.addEventListener('error', () => standIn.remove(), { once: true });
      sheet.append(standIn);
    }
    const sign = document.createElement('div');
    sign.className = 'loading-sign';
    sheet.append(sign);
    const shown = whenDecoded(img).catch(() => {
      if (!img.srcset) throw new Error('missing');
      // A larger image that cannot be had: the page at its own size.
      img.removeAttribute('srcset');
      return whenDecoded(img);
    });
    sheet.settled = shown.then(
      () => {
        sheet.classList.replace('loading', 'ready');
        for (const e of sheet.querySelectorAll('.stand-in, .loading-sign')) e.remove();
      },
      () => {
        sheet.classList.replace('loading', 'failed');
        sheet.replaceChildren(missingPage(page));
      }
    );
    return sheet;
  }

  // While zoomed in, a page with a larger image is drawn from it: laid over
  // the page once decoded, and taken away again when the zoom ends.
  function sharpenSheet(sheet, largeUrl, on) {
    let sharp = sheet.querySelector('img.sharp');
    if (!on || !largeUrl || !sheet.classList.contains('ready')) {
      if (sharp) sharp.remove();
      return;
    }
    const base = sheet.querySelector('img.page');
    if (sharp || (base && base.currentSrc && base.currentSrc.endsWith('/' + largeUrl))) return;
    sharp = pictureOf(largeUrl, 'sharp');
    sheet.append(sharp);
    whenDecoded(sharp).then(
      () => sharp.classList.add('shown'),
      () => sharp.remove()
    );
  }

  class PageImages {
    constructor(urls) {
      this.urls = urls;
      this.sheets = new Map();
    }
    get(page) {
      let sheet = this.sheets.get(page);
      if (!sheet) {
        sheet = makeSheet(page, this.urls);
        this.sheets.set(page, sheet);
      }
      return sheet;
    }
    // The node that shows the page (its sheet).
    node(page) {
      return this.get(page);
    }
    // Resolves once the page is shown or known to be missing.
    settled(page) {
      return this.get(page).settled;
    }
    preload(page) {
      this.get(page);
    }
    sharpen(page, on) {
      const sheet = this.sheets.get(page);
      if (sheet) sharpenSheet(sheet, this.urls.large(page), on);
    }
    keepOnly(keep) {
      for (const [page, sheet] of this.sheets) {
        if (!keep.has(page) && !sheet.isConnected) this.sheets.delete(page);
      }
    }
  }

  // ---- the viewer ----------------------------------------------------------

  const $ = (selector) => document.querySelector(selector);
  const app = $('#app');
  const stage = $('#stage');
  const zoomer = $('#zoomer');
  const bookEl = $('#book');
  const slots = { near: bookEl.querySelector('[data-side="near"]'), far: bookEl.querySelector('[data-side="far"]') };
  const seam = bookEl.querySelector('.seam');
  const leaf = bookEl.querySelector('.leaf');
  const faces = { front: leaf.querySelector('.front'), back: leaf.querySelector('.back') };
  const thumbs = $('#thumbs');
  const controlbar = $('#controlbar');
  const pageInput = $('#page-input');
  const button = (action) => controlbar.querySelector('[data-action="' + action + '"]');

  // Asked at each turn, so a change of the reader's setting counts at once,
  // not only the setting as it was when the book was opened.
  const motionQuery = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  const reducedMotion = () => !!(motionQuery && motionQuery.matches);
  const MAX_ZOOM = 4;

  let S = null; // settings
  let images = null;
  const state = {
    spread: true,
    view: 0,
    page: 1, // the page the reader is at; always one of the view's pages
    pageW: 0,
    pageH: 0,
    flip: null,
    zoom: { s: 1, x: 0, y: 0 },
    shift: 0,
  };

  const rtl = () => S.rightToLeft;
  const views = () => viewCount(S.pageCount, state.spread);
  const current = () => pagesOfView(state.view, S.pageCount, state.spread);
  const placeOf = (side) => ((side === 'near') !== rtl() ? 'left' : 'right');

  function visiblePages(view) {
    const p = pagesOfView(view === undefined ? state.view : view, S.pageCount, state.spread);
    return [p.near, p.far].filter((n) => n !== null);
  }
  function mainPage(view) {
    const p = pagesOfView(view, S.pageCount, state.spread);
    return p.near !== null ? p.near : p.far;
  }

  function showMessage(text) {
    const m = $('#message');
    m.textContent = text;
    m.hidden = false;
  }

  // ---- drawing a view --------------------------------------------------------

  function setSlot(slot, page) {
    slot.replaceChildren();
    slot.dataset.page = page === null ? '' : String(page);
    slot.classList.toggle('filled', page !== null);
    if (page !== null) slot.append(images.node(page));
  }

  function fillFace(face, page) {
    const shade = face.querySelector('.shade');
    face.replaceChildren(shade);
    face.classList.toggle('blank', page === null);
    if (page !== null) face.prepend(images.node(page));
  }

  // A page alone in a spread (the cover, the last page of an even book) is
  // brought to the middle of the window: the book slides by half a page.
  function shiftOf(view) {
    if (!state.spread) return 0;
    const p = pagesOfView(view, S.pageCount, state.spread);
    if ((p.near === null) === (p.far === null)) return 0;
    const side = p.near === null ? 'far' : 'near';
    return (placeOf(side) === 'right' ? -0.5 : 0.5) * state.pageW;
  }

  function applyShift(x) {
    state.shift = x;
    bookEl.style.transform = x ? 'translateX(' + x.toFixed(1) + 'px)' : '';
  }

  // Where the pages on show are, in stage pixels before any zoom.
  function pagesBox() {
    const single = state.spread && state.shift !== 0;
    const lonelyRight = single && state.shift < 0;
    return {
      x: bookEl.offsetLeft + state.shift + (lonelyRight ? state.pageW : 0),
      y: bookEl.offsetTop,
      w: single ? state.pageW : bookEl.offsetWidth,
      h: bookEl.offsetHeight,
    };
  }

  function render() {
    const p = current();
    applyShift(shiftOf(state.view));
    setSlot(slots.far, p.far);
    if (state.spread) setSlot(slots.near, p.near);
    else setSlot(slots.near, null);
    seam.hidden = !state.spread || S.hideSeam || p.near === null || p.far === null;
    leaf.hidden = true;
    fillFace(faces.front, null);
    fillFace(faces.back, null);
    bookEl.dataset.pages = visiblePages().join(',');
    updateControls();
  }

  // Everything that follows a settled view: address, memory, controls, the
  // images of the neighbouring views.
  function settle() {
    updateUrl();
    remember();
    updateControls();
    announce();
    markThumbs();
    fillPrintArea();
    const keep = new Set();
    for (let v = state.view - 2; v <= state.view + 2; v++) {
      if (v >= 0 && v < views()) visiblePages(v).forEach((n) => keep.add(n));
    }
    images.keepOnly(keep);
    for (const v of [state.view + 1, state.view - 1, state.view + 2, state.view - 2]) {
      if (v >= 0 && v < views()) visiblePages(v).forEach((n) => images.preload(n));
    }
  }

  function layout() {
    const W = stage.clientWidth;
    const H = stage.clientHeight;
    if (!W || !H || !S) return;
    finishFlipNow();
    const padX = W > 560 ? 60 : 8;
    const padY = 14;
    const availW = Math.max(W - 2 * padX, 40);
    const availH = Math.max(H - 2 * padY, 40);
    const spread = chooseSpread(availW, availH, S.pageWidth, S.pageHeight);
    state.spread = spread;
    state.view = viewOfPage(state.page, spread);
    const cols = spread ? 2 : 1;
    const scale = Math.min(availW / (cols * S.pageWidth), availH / S.pageHeight);
    state.pageW = Math.max(1, Math.floor(S.pageWidth * scale));
    state.pageH = Math.max(1, Math.floor(S.pageHeight * scale));
    const bookW = cols * state.pageW;
    Object.assign(bookEl.style, {
      width: bookW + 'px',
      height: state.pageH + 'px',
      left: Math.round((W - bookW) / 2) + 'px',
      top: Math.round((H - state.pageH) / 2) + 'px',
      perspective: state.pageW * (spread ? 4 : 5) + 'px',
    });
    for (const side of ['near', 'far']) {
      const slot = slots[side];
      slot.style.width = state.pageW + 'px';
      slot.style.left = (spread && placeOf(side) === 'right' ? state.pageW : 0) + 'px';
      slot.dataset.place = spread ? placeOf(side) : 'single';
      slot.hidden = !spread && side === 'near';
    }
    leaf.style.width = state.pageW + 'px';
    seam.style.left = state.pageW + 'px';
    bookEl.dataset.mode = spread ? 'spread' : 'single';
    resetZoom();
    render();
    settle();
  }

  // ---- turning ---------------------------------------------------------------

  // Lays out a turn by one view in direction dir (+1 on, -1 back) and returns
  // it, or null at either end of the book.
  function beginFlip(dir) {
    const to = state.view + dir;
    if (!S || to < 0 || to >= views()) return null;
    const from = current();
    const next = pagesOfView(to, S.pageCount, state.spread);
    const f = { dir, to, land: mainPage(to), progress: 0, raf: 0, target: null };
    f.shift = [shiftOf(state.view), shiftOf(to)];
    let place;
    if (state.spread) {
      // The leaf is the page on the side we turn from; its back is the page
      // that lands on the other side. Under it the next view already shows.
      const side = dir > 0 ? 'far' : 'near';
      place = placeOf(side);
      fillFace(faces.front, dir > 0 ? from.far : from.near);
      fillFace(faces.back, dir > 0 ? next.near : next.far);
      setSlot(slots[side], dir > 0 ? next.far : next.near);
      const sign = place === 'right' ? -1 : 1;
      f.angle = (p) => sign * 180 * p;
      leaf.style.left = (place === 'right' ? state.pageW : 0) + 'px';
      leaf.style.transformOrigin = place === 'right' ? 'left center' : 'right center';
      seam.hidden = S.hideSeam;
    } else {
      // One page: it swings away about the binding edge to show the next, or
      // the previous one swings in over it.
      const spine = rtl() ? 'right' : 'left';
      const sign = spine === 'left' ? -1 : 1;
      place = spine === 'left' ? 'right' : 'left';
      if (dir > 0) {
        fillFace(faces.front, from.far);
        setSlot(slots.far, next.far);
        f.angle = (p) => sign * 90 * p;
      } else {
        fillFace(faces.front, next.far);
        f.angle = (p) => sign * 90 * (1 - p);
      }
      fillFace(faces.back, null);
      leaf.style.left = '0px';
      leaf.style.transformOrigin = spine + ' center';
    }
    // Shading runs from the spine across the turning page.
    const towards = place === 'right' ? 'to right' : 'to left';
    faces.front.querySelector('.shade').style.background =
      'linear-gradient(' + towards + ', rgba(0,0,0,0.45), rgba(0,0,0,0.05) 55%, rgba(255,255,255,0.12))';
    const backTowards = place === 'right' ? 'to left' : 'to right';
    faces.back.querySelector('.shade').style.background =
      'linear-gradient(' + backTowards + ', rgba(0,0,0,0.35), rgba(0,0,0,0.04) 50%, rgba(255,255,255,0.1))';
    leaf.hidden = false;
    state.flip = f;
    bookEl.dataset.busy = '1';
    setProgress(0);
    return f;
  }

  function setProgress(p) {
    const f = state.flip;
    f.progress = p;
    applyShift(f.shift[0] + (f.shift[1] - f.shift[0]) * p);
    const angle = f.angle(p);
    leaf.style.transform = 'rotateY(' + angle.toFixed(2) + 'deg)';
    const lift = Math.abs(angle) / (state.spread ? 180 : 90);
    const front = state.spread ? Math.min(1, lift * 2) : lift;
    const back = state.spread ? Math.min(1, (1 - lift) * 2) : 0;
    faces.front.querySelector('.shade').style.opacity = (0.9 * front).toFixed(3);
    faces.back.querySelector('.shade').style.opacity = (0.9 * back).toFixed(3);
  }

  function endFlip(commit) {
    const f = state.flip;
    if (!f) return;
    if (f.raf) cancelAnimationFrame(f.raf);
    state.flip = null;
    delete bookEl.dataset.busy;
    if (commit) {
      state.view = f.to;
      state.page = f.land;
    }
    render();
    if (commit) settle();
  }

  // Ends a running turn at once where it was heading (a drag is taken back).
  function finishFlipNow() {
    if (state.flip) endFlip(state.flip.target === 1);
  }

  function animateFlip(target, duration, easing) {
    const f = state.flip;
    f.target = target;
    if (f.raf) cancelAnimationFrame(f.raf);
    const start = f.progress;
    const time = reducedMotion() ? 0 : Math.max(duration * Math.abs(target - start), 90);
    const t0 = performance.now();
    const step = (now) => {
      const t = time ? Math.min(1, (now - t0) / time) : 1;
      setProgress(start + (target - start) * easing(t));
      if (t < 1) f.raf = requestAnimationFrame(step);
      else endFlip(target === 1);
    };
    f.raf = requestAnimationFrame(step);
  }

  const easeInOut = (t) => (t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2);
  const easeOut = (t) => 1 - Math.pow(1 - t, 3);
  const turnTime = () => (state.spread ? 700 : 480);

  // Turns one view on or back; the reader lands on page when it is given.
  function turn(dir, page) {
    if (!S) return false;
    finishFlipNow();
    resetZoom();
    const f = beginFlip(dir);
    if (!f) return false;
    if (page) f.land = page;
    animateFlip(1, turnTime(), easeInOut);
    return true;
  }

  function goToPage(page, animate) {
    if (!S || !S.pageCount) return;
    page = clamp(Math.round(page) || 1, 1, S.pageCount);
    finishFlipNow();
    const view = viewOfPage(page, state.spread);
    if (animate && Math.abs(view - state.view) === 1) {
      turn(view - state.view, page);
      return;
    }
    resetZoom();
    if (view !== state.view) {
      state.view = view;
      render();
    }
    state.page = page;
    settle();
  }

  // ---- zoom ------------------------------------------------------------------

  function applyZoom() {
    const z = state.zoom;
    zoomer.style.transform = z.s === 1 ? '' : 'translate(' + z.x + 'px,' + z.y + 'px) scale(' + z.s + ')';
    stage.classList.toggle('zoomed', z.s > 1);
    bookEl.dataset.zoom = z.s.toFixed(2);
    const zin = button('zoom-in');
    const zout = button('zoom-out');
    if (zin) zin.disabled = z.s >= MAX_ZOOM;
    if (zout) zout.disabled = z.s <= 1;
    sharpenPages();
  }

  function sharpenPages() {
    if (!images) return;
    const shown = new Set(visiblePages());
    for (const page of images.sheets.keys()) images.sharpen(page, state.zoom.s > 1 && shown.has(page));
  }

  // Keeps the zoomed book over the stage: centred on an axis where it fits,
  // otherwise with no gap at either edge.
  function clampPan() {
    const z = state.zoom;
    const axis = (t, start, size, room) => {
      if (size * z.s <= room) return (room - size * z.s) / 2 - start * z.s;
      return clamp(t, room - (start + size) * z.s, -start * z.s);
    };
    const box = pagesBox();
    z.x = axis(z.x, box.x, box.w, stage.clientWidth);
    z.y = axis(z.y, box.y, box.h, stage.clientHeight);
  }

  function setZoom(s, cx, cy) {
    const z = state.zoom;
    s = clamp(s, 1, MAX_ZOOM);
    if (s === 1) {
      resetZoom();
      return;
    }
    finishFlipNow();
    // The point under (cx, cy) stays where it is.
    z.x = cx - (cx - z.x) * (s / z.s);
    z.y = cy - (cy - z.y) * (s / z.s);
    z.s = s;
    clampPan();
    applyZoom();
  }

  function zoomBy(factor, cx, cy) {
    if (cx === undefined) {
      cx = stage.clientWidth / 2;
      cy = stage.clientHeight / 2;
    }
    setZoom(state.zoom.s * factor, cx, cy);
  }

  function resetZoom() {
    state.zoom = { s: 1, x: 0, y: 0 };
    applyZoom();
  }

  function stagePoint(e) {
    const r = stage.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  }

  // ---- pointer: click, drag to turn, pan, pinch ------------------------------

  const pointers = new Map();
  let gesture = null;

  function onPointerDown(e) {
    if (!S || (e.pointerType === 'mouse' && e.button !== 0)) return;
    if (e.target.closest('button, input, a')) return;
    pointers.set(e.pointerId, stagePoint(e));
    try {
      stage.setPointerCapture(e.pointerId);
    } catch (err) {
      /* the pointer is already gone */
    }
    if (pointers.size === 2) {
      // A second finger: pinch to zoom; a turn in progress is taken back.
      if (state.flip && state.flip.target === null) animateFlip(0, turnTime(), easeOut);
      stage.classList.remove('panning');
      const [a, b] = [...pointers.values()];
      const z = state.zoom;
      const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      gesture = {
        mode: 'pinch',
        dist: Math.hypot(a.x - b.x, a.y - b.y) || 1,
        s: z.s,
        content: { x: (mid.x - z.x) / z.s, y: (mid.y - z.y) / z.s },
      };
      return;
    }
    if (pointers.size > 2) return;
    const p = pointers.get(e.pointerId);
    gesture = {
      mode: state.zoom.s > 1 ? 'pan' : 'pending',
      id: e.pointerId,
      x0: p.x,
      y0: p.y,
      last: p,
      panFrom: { x: state.zoom.x, y: state.zoom.y },
      velocity: 0,
      t: performance.now(),
    };
  }

  function onPointerMove(e) {
    if (!pointers.has(e.pointerId) || !gesture) return;
    const p = stagePoint(e);
    pointers.set(e.pointerId, p);
    if (gesture.mode === 'pinch') {
      if (pointers.size < 2) return;
      const [a, b] = [...pointers.values()];
      const s = clamp((gesture.s * Math.hypot(a.x - b.x, a.y - b.y)) / gesture.dist, 1, MAX_ZOOM);
      const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      if (s === 1) {
        resetZoom();
        return;
      }
      state.zoom = { s, x: mid.x - gesture.content.x * s, y: mid.y - gesture.content.y * s };
      clampPan();
      applyZoom();
      return;
    }
    if (e.pointerId !== gesture.id) return;
    const dx = p.x - gesture.x0;
    const dy = p.y - gesture.y0;
    if (Math.hypot(dx, dy) > 8) gesture.moved = true;
    const now = performance.now();
    if (now > gesture.t) gesture.velocity = (p.x - gesture.last.x) / (now - gesture.t);
    gesture.last = p;
    gesture.t = now;
    stage.classList.toggle('panning', gesture.mode === 'pan');
    if (gesture.mode === 'pan') {
      state.zoom.x = gesture.panFrom.x + dx;
      state.zoom.y = gesture.panFrom.y + dy;
      clampPan();
      applyZoom();
    } else if (gesture.mode === 'pending' && Math.abs(dx) > 8 && Math.abs(dx) > Math.abs(dy)) {
      // Dragging towards the near side turns on, towards the far side back.
      const dir = dx < 0 !== rtl() ? 1 : -1;
      finishFlipNow();
      gesture.flip = beginFlip(dir);
      gesture.mode = gesture.flip ? 'flip' : 'none';
      gesture.dir = dir;
    }
    // A key or button may have started another turn meanwhile; leave it be.
    if (gesture.mode === 'flip' && state.flip === gesture.flip) {
      const towards = (gesture.dir > 0) !== rtl() ? -dx : dx;
      const travel = state.spread ? 1.6 * state.pageW : state.pageW;
      setProgress(clamp(towards / travel, 0, 1));
    }
  }

  function onPointerUp(e) {
    if (!pointers.delete(e.pointerId) || !gesture) return;
    stage.classList.remove('panning');
    if (gesture.mode === 'pinch') {
      if (pointers.size === 0) gesture = null;
      else gesture = { mode: 'none' };
      return;
    }
    if (e.pointerId !== gesture.id) return;
    const g = gesture;
    gesture = null;
    if (g.mode === 'flip' && state.flip === g.flip) {
      // A flick completes the turn even when the page has not gone far; a
      // pointer that came to rest before letting go is no flick.
      const velocity = performance.now() - g.t > 100 ? 0 : g.velocity;
      const flickTowards = ((g.dir > 0) !== rtl() ? -velocity : velocity) > 0.35;
      const commit = e.type !== 'pointercancel' && (state.flip.progress > 0.35 || (flickTowards && state.flip.progress > 0.03));
      animateFlip(commit ? 1 : 0, turnTime(), easeOut);
    } else if (g.mode === 'pending' && !g.moved && e.type !== 'pointercancel') {
      clickAt(g.x0);
    }
  }

  // A click on the far page turns on, on the near page back.
  function clickAt(x) {
    const left = bookEl.offsetLeft + state.shift;
    const width = bookEl.offsetWidth;
    if (x < left || x > left + width) return;
    const onRight = x >= left + width / 2;
    turn(onRight !== rtl() ? 1 : -1);
  }

  function onWheel(e) {
    if (!S) return;
    e.preventDefault();
    const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1;
    const factor = Math.exp(-e.deltaY * unit * (e.ctrlKey ? 0.01 : 0.0015));
    const p = stagePoint(e);
    setZoom(state.zoom.s * factor, p.x, p.y);
  }

  // ---- keyboard --------------------------------------------------------------

  function onKey(e) {
    if (!S || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.target.closest && e.target.closest('input, textarea, select')) return;
    const onButton = e.target.closest && e.target.closest('button');
    if (stripKey(e)) {
      e.preventDefault();
      return;
    }
    let handled = true;
    switch (e.key) {
      case 'ArrowRight':
        turn(rtl() ? -1 : 1);
        break;
      case 'ArrowLeft':
        turn(rtl() ? 1 : -1);
        break;
      case 'PageDown':
        turn(1);
        break;
      case 'PageUp':
        turn(-1);
        break;
      case ' ':
        if (onButton) return;
        turn(e.shiftKey ? -1 : 1);
        break;
      case 'Home':
        goToPage(1, true);
        break;
      case 'End':
        goToPage(S.pageCount, true);
        break;
      case '+':
      case '=':
        zoomBy(1.5);
        break;
      case '-':
        zoomBy(1 / 1.5);
        break;
      case '0':
        resetZoom();
        break;
      case 'Escape':
        if (state.zoom.s > 1) resetZoom();
        else if (!thumbs.hidden) toggleThumbs(false);
        else handled = false;
        break;
      default:
        handled = false;
    }
    if (handled) e.preventDefault();
  }

  // ---- address and memory ----------------------------------------------------

  function pageFromUrl() {
    // Matched without regard to case, as index.html does.
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (name.toLowerCase() === 'page') {
        // A number in any notation ("1e9" is past the end, as "999" is),
        // else its leading digits ("5th" is 5).
        const text = value.trim();
        const number = text === '' ? NaN : Number(text);
        if (!Number.isNaN(number)) return Math.trunc(Math.max(-Number.MAX_SAFE_INTEGER, Math.min(number, Number.MAX_SAFE_INTEGER)));
        const n = parseInt(text, 10);
        if (Number.isFinite(n)) return n;
      }
    }
    return null;
  }

  function updateUrl() {
    const params = new URLSearchParams(location.search);
    for (const name of [...params.keys()]) {
      if (name.toLowerCase() === 'page') params.delete(name);
    }
    params.set('page', String(state.page));
    const search = '?' + params.toString();
    if (search === location.search) return;
    try {
      history.replaceState(history.state, '', search + location.hash);
    } catch (e) {
      /* some browsers refuse this for pages opened from disk */
    }
  }

  // A book packed into Orvane.exe is unpacked to a new place at every start,
  // but inside a folder that keeps the unique name it was published with.
  function storageKey() {
    const parts = location.pathname.split('/');
    const folder = decodeURIComponent(parts[parts.length - 2] || '');
    const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
    return 'pagora-book:' + (location.protocol === 'file:' && uuid.test(folder) ? folder : location.pathname);
  }

  function remember() {
    try {
      localStorage.setItem(storageKey(), String(state.page));
    } catch (e) {
      /* storage off: nothing to remember */
    }
  }

  function rememberedPage() {
    try {
      const n = parseInt(localStorage.getItem(storageKey()), 10);
      return Number.isFinite(n) ? n : null;
    } catch (e) {
      return null;
    }
  }

  // ---- controls --------------------------------------------------------------

  function pageLabel() {
    return visiblePages().join('\u2013');
  }

  function updateControls() {
    const first = state.view <= 0;
    const last = state.view >= views() - 1;
    button('first').disabled = first;
    button('back').disabled = first;
    button('forward').disabled = last;
    button('last').disabled = last;
    for (const b of stage.querySelectorAll('.side-turn')) {
      b.disabled = b.dataset.turn === 'forward' ? last : first;
    }
    if (document.activeElement !== pageInput) pageInput.value = pageLabel();
    $('#page-total').textContent = '/ ' + S.pageCount;
  }

  // Read out by screen readers after each turn.
  function announce() {
    const shown = visiblePages();
    $('#announce').textContent = (shown.length > 1 ? 'Pages ' : 'Page ') + pageLabel() + ' of ' + S.pageCount;
  }

  function onPageInput(e) {
    if (e.key === 'Enter') {
      const n = parseInt((pageInput.value.match(/\d+/) || [''])[0], 10);
      pageInput.blur();
      if (Number.isFinite(n)) goToPage(n, true);
      else updateControls();
    } else if (e.key === 'Escape') {
      pageInput.blur();
    }
  }

  // ---- thumbnails ------------------------------------------------------------

  // The strip is one tab stop (a roving tabindex: only its active thumbnail
  // takes part in the tab order); the arrow keys move along it.
  let thumbObserver = null;
  let activeThumb = null;

  function thumbButton(n, width) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'thumb';
    b.tabIndex = -1;
    b.dataset.page = String(n);
    b.title = 'Page ' + n;
    b.setAttribute('aria-label', 'Page ' + n);
    const pic = document.createElement('span');
    pic.className = 'pic';
    pic.style.width = width + 'px';
    const label = document.createElement('span');
    label.setAttribute('aria-hidden', 'true');
    label.textContent = String(n);
    b.append(pic, label);
    return b;
  }

  // The page's thumbnail, or the page image itself when the book has none or
  // this one cannot be loaded.
  function thumbPicture(n) {
    const thumb = images.urls.thumb(n);
    const img = pictureOf(thumb || images.urls.page(n));
    img.decoding = 'async';
    if (thumb) img.addEventListener('error', () => (img.src = images.urls.page(n)), { once: true });
    return img;
  }

  function buildThumbs() {
    if (thumbs.childElementCount) return;
    const h = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--thumb-h')) || 88;
    const w = Math.round((h * S.pageWidth) / S.pageHeight);
    const fragment = document.createDocumentFragment();
    for (let n = 1; n <= S.pageCount; n++) fragment.append(thumbButton(n, w));
    thumbs.append(fragment);
    // A picture is loaded only while its thumbnail is in or next to the
    // visible part of the strip, and dropped again when it scrolls away.
    thumbObserver = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const pic = entry.target.querySelector('.pic');
          if (entry.isIntersecting && !pic.firstChild) pic.append(thumbPicture(Number(entry.target.dataset.page)));
          else if (!entry.isIntersecting && pic.firstChild) pic.replaceChildren();
        }
      },
      { root: thumbs, rootMargin: '0px 160px' }
    );
    for (const b of thumbs.children) thumbObserver.observe(b);
  }

  function setActiveThumb(b, focus) {
    if (activeThumb && activeThumb !== b) activeThumb.tabIndex = -1;
    activeThumb = b;
    b.tabIndex = 0;
    if (focus) {
      b.focus({ preventScroll: true });
      b.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: 'instant' });
    }
  }

  // Marks the pages on show and jumps (never glides: that would load every
  // thumbnail on the way) to them.
  function markThumbs() {
    if (thumbs.hidden || !thumbs.childElementCount) return;
    for (const b of thumbs.querySelectorAll('.thumb.current')) {
      b.classList.remove('current');
      b.removeAttribute('aria-current');
    }
    let first = null;
    for (const n of visiblePages()) {
      const b = thumbs.children[n - 1];
      if (b) {
        b.classList.add('current');
        b.setAttribute('aria-current', 'page');
        first = first || b;
      }
    }
    if (!first) return;
    setActiveThumb(thumbs.children[state.page - 1] || first, false);
    first.scrollIntoView({ block: 'nearest', inline: 'center', behavior: 'instant' });
  }

  function toggleThumbs(show) {
    if (show === undefined) show = thumbs.hidden;
    if (!show && thumbs.contains(document.activeElement)) button('thumbnails').focus();
    if (show) buildThumbs();
    thumbs.hidden = !show;
    button('thumbnails').setAttribute('aria-pressed', String(show));
    markThumbs();
  }

  function onThumbClick(e) {
    const b = e.target.closest('.thumb');
    if (b) goToPage(Number(b.dataset.page), true);
  }

  // Arrow keys, Home and End move along the open strip, from the focused
  // thumbnail or else from the current page's; Enter opens the page. True
  // when the key was the strip's.
  function stripKey(e) {
    if (thumbs.hidden || !thumbs.childElementCount) return false;
    const count = thumbs.childElementCount;
    const from = thumbs.contains(e.target) && e.target.closest('.thumb') ? e.target.closest('.thumb') : activeThumb;
    const at = from ? Number(from.dataset.page) : state.page;
    const onward = rtl() ? -1 : 1;
    const to = {
      ArrowRight: at + onward,
      ArrowLeft: at - onward,
      Home: 1,
      End: count,
    }[e.key];
    if (to === undefined) return false;
    setActiveThumb(thumbs.children[clamp(to, 1, count) - 1], true);
    return true;
  }

  // A wheel turned over the strip scrolls it sideways by as much as it was
  // turned.
  function onThumbWheel(e) {
    if (Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    e.preventDefault();
    const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? thumbs.clientWidth : 1;
    thumbs.scrollBy({ left: unit * e.deltaY * (rtl() ? -1 : 1), behavior: 'instant' });
  }

  // ---- auto-flip, music, full screen, print ----------------------------------

  let autoTimer = 0;

  function setAutoFlip(on) {
    clearInterval(autoTimer);
    autoTimer = 0;
    if (on) {
      if (state.view >= views() - 1) goToPage(1, false);
      autoTimer = setInterval(() => {
        if (document.hidden || state.flip) return;
        if (state.view >= views() - 1 || !turn(1)) setAutoFlip(false);
      }, S.autoFlipSpeed * 1000);
    }
    button('autoflip').setAttribute('aria-pressed', String(on));
  }

  let music = null;
  let musicWanted = true;

  function musicButtonState() {
    button('sound').setAttribute('aria-pressed', String(!!music && !music.paused));
  }

  function startMusic() {
    if (!S.bgSound) return;
    if (!music) {
      music = new Audio(encodeURIComponent(S.bgSound));
      music.loop = true;
      music.addEventListener('play', musicButtonState);
      music.addEventListener('pause', musicButtonState);
      music.addEventListener('error', () => {
        button('sound').hidden = true;
      });
    }
    music.play().catch(musicButtonState);
  }

  // Browsers let sound start only after the reader has done something.
  function onFirstInteraction(e) {
    document.removeEventListener('pointerdown', onFirstInteraction, true);
    document.removeEventListener('keydown', onFirstInteraction, true);
    if (e.target.closest && e.target.closest('[data-action="sound"]')) return;
    if (musicWanted) startMusic();
  }

  function toggleMusic() {
    musicWanted = !(music && !music.paused);
    if (musicWanted) startMusic();
    else music.pause();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // The print area always holds the pages on show, so printing in any way
  // (the print button, the browser's menu, a print to PDF that tells the page
  // nothing) prints them; the print style sheet shows it alone.
  function fillPrintArea() {
    const area = $('#print-area');
    const pages = visiblePages();
    if (area.dataset.pages === pages.join(',')) return;
    area.dataset.pages = pages.join(',');
    area.replaceChildren(
      ...pages.map((n) => {
        const img = pictureOf(images.urls.page(n));
        img.alt = 'Page ' + n;
        return img;
      })
    );
  }

  function printPages() {
    fillPrintArea();
    const pics = [...$('#print-area').querySelectorAll('img')];
    Promise.all(pics.map((img) => img.decode().catch(() => {}))).then(() => window.print());
  }

  // ---- start -----------------------------------------------------------------

  function wireControls() {
    const actions = {
      first: () => goToPage(1, true),
      back: () => turn(-1),
      forward: () => turn(1),
      last: () => goToPage(S.pageCount, true),
      'zoom-in': () => zoomBy(1.5),
      'zoom-out': () => zoomBy(1 / 1.5),
      thumbnails: () => toggleThumbs(),
      autoflip: () => setAutoFlip(!autoTimer),
      sound: toggleMusic,
      fullscreen: toggleFullScreen,
      print: printPages,
    };
    controlbar.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-action]');
      if (b && actions[b.dataset.action]) actions[b.dataset.action]();
    });
    for (const b of stage.querySelectorAll('.side-turn')) {
      b.dataset.place = (b.dataset.turn === 'forward') !== rtl() ? 'right' : 'left';
      b.addEventListener('click', () => turn(b.dataset.turn === 'forward' ? 1 : -1));
    }
    pageInput.addEventListener('keydown', onPageInput);
    pageInput.addEventListener('focus', () => pageInput.select());
    pageInput.addEventListener('blur', updateControls);
    thumbs.addEventListener('click', onThumbClick);
    thumbs.addEventListener('wheel', onThumbWheel, { passive: false });

    button('thumbnails').hidden = !S.thumbnails;
    button('autoflip').hidden = S.autoFlipSpeed <= 0;
    button('sound').hidden = !S.bgSound;
    button('print').hidden = !S.print;
    button('fullscreen').hidden = !S.fullScreenButton || !document.fullscreenEnabled;
    controlbar.hidden = !S.controlBar;
    document.addEventListener('fullscreenchange', () => {
      button('fullscreen').setAttribute('aria-pressed', String(!!document.fullscreenElement));
    });

    stage.addEventListener('pointerdown', onPointerDown);
    stage.addEventListener('pointermove', onPointerMove);
    stage.addEventListener('pointerup', onPointerUp);
    stage.addEventListener('pointercancel', onPointerUp);
    stage.addEventListener('wheel', onWheel, { passive: false });
    stage.addEventListener('dragstart', (e) => e.preventDefault());
    document.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onFirstInteraction, true);
    document.addEventListener('keydown', onFirstInteraction, true);
    window.addEventListener('beforeprint', fillPrintArea);
    new ResizeObserver(() => layout()).observe(stage);
  }

  function applyLook() {
    const root = document.documentElement;
    root.style.setProperty('--bg', S.backColour);
    // Dark text on a light page background, light text on a dark one.
    const rgb = [1, 3, 5].map((i) => parseInt(S.backColour.substr(i, 2), 16) / 255);
    const luminance = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    root.style.setProperty('--ink', luminance > 0.45 ? '#1d1d1f' : '#f4f4f6');
    app.classList.toggle('rtl', S.rightToLeft);
    bookEl.classList.toggle('rtl', S.rightToLeft);
    if (S.logo) {
      const logo = $('#logo');
      if (S.logoUrl) {
        const a = document.createElement('a');
        a.href = S.logoUrl;
        a.target = '_blank';
        a.rel = 'noopener noreferrer';
        a.textContent = S.logo;
        logo.append(a);
      } else {
        logo.textContent = S.logo;
      }
      logo.hidden = false;
      document.title = S.logo;
    }
  }

  function pageUrls(settings) {
    const { pageDir, fileExt, thumbDir, largeDir, largePages } = settings;
    return {
      page: (n) => pageDir + '/' + n + '.' + fileExt,
      thumb: (n) => (thumbDir ? thumbDir + '/' + n + '.jpg' : null),
      large: (n) => (largePages.has(n) ? largeDir + '/' + n + '.' + fileExt : null),
    };
  }

  async function start() {
    const loaded = await loadSettings();
    if (loaded.error) {
      controlbar.hidden = true;
      showMessage(loaded.error);
      return;
    }
    S = loaded.settings;
    applyLook();
    if (!S.pageCount) {
      controlbar.hidden = true;
      showMessage('This book has no pages.');
      return;
    }
    images = new PageImages(pageUrls(S));
    const asked = pageFromUrl();
    state.page = clamp(asked !== null ? asked : rememberedPage() || 1, 1, S.pageCount);
    wireControls();
    layout();
    await Promise.all(visiblePages().map((n) => images.settled(n)));
    performance.mark('pagora-first-page');
    document.documentElement.dataset.ready = 'true';
  }

  start();
})();
