// The browser viewer in headless chromium, opened from file:// on an album
// published by the program and on books laid out as a publish leaves them,
// with the settings a publish cannot choose.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { launch, makeBook, openBook, serveFolder, shownPages, tempFolder } = require('./harness.cjs');

const ARTEFACTS = process.env.PAGORA_ARTEFACTS || tempFolder('pagora-artefacts-');
// Pages and images drawn in a PDF that chromium printed (its objects are
// written as plain text, only the streams are packed).
function pdfContents(bytes) {
  const text = bytes.toString('latin1');
  return {
    pages: (text.match(/\/Type\s*\/Page(?![a-zA-Z])/g) || []).length,
    images: (text.match(/\/Subtype\s*\/Image/g) || []).length,
  };
}

// The share of nearly white pixels in a screenshot of the element, counted
// by the page itself on a canvas.
async function whiteShare(page, selector) {
  const png = await page.locator(selector).screenshot();
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, canvas.width, canvas.height).data;
    let white = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] >= 250 && px[i + 1] >= 250 && px[i + 2] >= 250) white++;
    return white / (px.length / 4);
  }, png.toString('base64'));
}

// Holds every response whose address matches pattern until release() is
// called (the page must have been opened over http: file:// is not routed).
async function hold(page, pattern) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await page.route(pattern, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

// Resolves once the thumbnail strip has kept still for ten frames.
async function stripAtRest(page) {
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        const strip = document.querySelector('#thumbs');
        let last = NaN;
        let still = 0;
        const frame = () => {
          still = strip.scrollLeft === last ? still + 1 : 0;
          last = strip.scrollLeft;
          if (still >= 10) resolve();
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      })
  );
}

const HOSTILE_LOGO = '"</script><img src=x onerror="window.__hacked=1">\' \\ \u2028 & done';

describe('browser viewer', () => {
  let root;
  let browser;
  const books = {};

  before(async () => {
    root = tempFolder('pagora-books-');
    fs.mkdirSync(ARTEFACTS, { recursive: true });
    const make = (name, options) => (books[name] = makeBook(path.join(root, name), options));
    make('basic', {
      pages: 12,
      colour: '#2a3440',
      wav: 'tune.wav',
      settings: { logo: 'Summer by the sea', bgsound: 'C:\\Users\\ann\\Music\\tune.wav' },
    });
    make('rtl', { pages: 12, size: '450x600', settings: { righttoleft: '1' } });
    make('bare', {
      pages: 7,
      colour: '#f0f0e8',
      settings: { thumbnails: '0', print: '0', fullscreenbutton: '0', autoflipspeed: '0', hidesew: '1' },
    });
    make('nobar', { pages: 4, settings: { controlbar: '0', logo: HOSTILE_LOGO } });
    make('autoflip', { pages: 6, settings: { autoflipspeed: '1' } });
    make('big', { pages: 300, size: '160x120' });
    make('gaps', { pages: 6, skip: 3 });
    make('bigthumbs', { pages: 300, size: '160x120', thumbs: true });
    make('thumbed', { pages: 60, thumbs: true });
    make('sharp', { pages: 12, large: [5, 8] });
    make('served', { pages: 12, colour: '#2a3440' });
    browser = await launch();
  });

  after(async () => {
    if (browser) await browser.close();
    if (root) fs.rmSync(root, { recursive: true, force: true });
  });

  it('shows an album published by pagora publish', async () => {
    const out = path.join(root, 'published');
    const run = spawnSync(
      process.env.PAGORA_PROGRAM,
      ['publish', process.env.PAGORA_SAMPLE_PROJECT, '--type', 'html', '--out', out, '--title', 'Holiday'],
      { encoding: 'utf8', env: { QT_QPA_PLATFORM: 'offscreen', ...process.env } }
    );
    assert.equal(run.status, 0, run.stderr + run.stdout);
    const folder = path.join(out, 'HTML');
    for (const name of ['index.html', 'main.swf', 'setting.xml', 'setting.js', 'book.html']) {
      assert.ok(fs.existsSync(path.join(folder, name)), name);
    }
    const book = await openBook(browser.context, folder, '?page=3');
    assert.deepEqual(await shownPages(book.page), [2, 3]);
    assert.equal(await book.page.textContent('#logo'), 'Holiday');
    await book.page.screenshot({ path: path.join(ARTEFACTS, 'published.png') });
    await book.page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(book.page), [4]);
    assert.deepEqual(book.consoleErrors, []);
    assert.deepEqual(book.pageErrors, []);
    assert.deepEqual(book.outside, []);
    await book.page.close();
  });

  it('opens from disk at ?page=5 with nothing loaded from outside the folder', async () => {
    const book = await openBook(browser.context, books.basic, '?page=5');
    const { page } = book;
    assert.deepEqual(await shownPages(page), [4, 5]);
    assert.equal(await page.getAttribute('#book', 'data-mode'), 'spread');
    assert.equal(await page.textContent('#logo'), 'Summer by the sea');
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(42, 52, 64)');
    await page.screenshot({ path: path.join(ARTEFACTS, 'spread.png') });

    await page.keyboard.press('ArrowRight'); // the first interaction also starts the music
    assert.deepEqual(await shownPages(page), [6, 7]);
    assert.deepEqual(book.consoleErrors, []);
    assert.deepEqual(book.pageErrors, []);
    assert.deepEqual(book.outside, []);
    assert.ok(book.requests.some((url) => url.endsWith('/setting.js')));
    assert.ok(book.requests.some((url) => url.endsWith('/Images/5.jpg')));
    await page.close();
  });

  it('opens the last page for any number past the end, however it is written', async () => {
    for (const [query, shown] of [
      ['?page=999', [12]],
      ['?page=1e9', [12]],
      ['?page=1e999', [12]],
      ['?page=-4', [1]],
      ['?page=5th', [4, 5]],
      ['?PAGE=3', [2, 3]],
    ]) {
      const book = await openBook(browser.context, books.basic, query);
      assert.deepEqual(await shownPages(book.page), shown, query);
      assert.deepEqual(book.pageErrors, [], query);
      await book.page.close();
    }
  });

  it('turns with the arrow keys both ways and stops at the covers', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    const steps = [
      ['ArrowRight', [6, 7]],
      ['ArrowLeft', [4, 5]],
      ['ArrowLeft', [2, 3]],
      ['ArrowLeft', [1]],
      ['ArrowLeft', [1]],
      ['End', [12]],
      ['ArrowRight', [12]],
      ['ArrowLeft', [10, 11]],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      assert.deepEqual(await shownPages(page), expected, 'after ' + key);
    }
    // The cover is the right-hand page of a left-to-right book, and a page
    // alone is shown in the middle of the window.
    const centre = async (selector) => {
      const box = await page.locator(selector).boundingBox();
      return box.x + box.width / 2;
    };
    await page.keyboard.press('Home');
    assert.deepEqual(await shownPages(page), [1]);
    assert.equal(await page.getAttribute('[data-side="far"]', 'data-place'), 'right');
    assert.ok(Math.abs((await centre('[data-side="far"]')) - 640) <= 2);
    await page.keyboard.press('End');
    assert.deepEqual(await shownPages(page), [12]);
    assert.ok(Math.abs((await centre('[data-side="near"]')) - 640) <= 2);
    await page.close();
  });

  it('turns a right-to-left book the other way', async () => {
    const { page } = await openBook(browser.context, books.rtl, '?page=2');
    assert.deepEqual(await shownPages(page), [2, 3]);
    // Page 2 is read first, so it is the right-hand page.
    assert.equal(await page.getAttribute('[data-place="right"]', 'data-page'), '2');
    assert.equal(await page.getAttribute('[data-place="left"]', 'data-page'), '3');
    await page.screenshot({ path: path.join(ARTEFACTS, 'spread-right-to-left.png') });

    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await shownPages(page), [4, 5]);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(page), [1]);
    assert.equal(await page.getAttribute('[data-side="far"]', 'data-place'), 'left');
    // The arrow on the left turns on.
    await page.click('.side-turn[data-place="left"]');
    assert.deepEqual(await shownPages(page), [2, 3]);
    await page.close();
  });

  it('shows one page at a time in a narrow window', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5', { viewport: { width: 420, height: 800 } });
    assert.deepEqual(await shownPages(page), [5]);
    assert.equal(await page.getAttribute('#book', 'data-mode'), 'single');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(page), [6]);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await shownPages(page), [4]);
    // Widening the window brings back the spread around the same page.
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.waitForSelector('#book[data-mode="spread"]');
    assert.deepEqual(await shownPages(page), [4, 5]);
    await page.close();
  });

  it('turns by dragging and by clicking; a short drag falls back', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    const box = await page.locator('#book').boundingBox();
    const y = box.y + box.height / 2;
    const drag = async (from, to, steps) => {
      await page.mouse.move(from, y);
      await page.mouse.down();
      await page.mouse.move(to, y, { steps });
      await page.mouse.up();
    };
    await drag(box.x + box.width * 0.85, box.x + box.width * 0.2, 12);
    assert.deepEqual(await shownPages(page), [6, 7]);
    await page.waitForSelector('#book:not([data-busy])');
    // A short drag whose pointer comes to rest before letting go is no
    // flick (the rest is the gesture itself, longer than a flick's 100 ms):
    // the page settles back.
    await page.mouse.move(box.x + box.width * 0.85, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.8, y, { steps: 4 });
    await page.waitForTimeout(150);
    await page.mouse.up();
    await page.waitForSelector('#book:not([data-busy])');
    assert.deepEqual(await shownPages(page), [6, 7]);
    await drag(box.x + box.width * 0.15, box.x + box.width * 0.8, 12);
    assert.deepEqual(await shownPages(page), [4, 5]);
    await page.mouse.click(box.x + box.width * 0.75, y);
    assert.deepEqual(await shownPages(page), [6, 7]);
    await page.mouse.click(box.x + box.width * 0.25, y);
    assert.deepEqual(await shownPages(page), [4, 5]);
    await page.close();
  });

  it('turns by swipe and zooms by pinch on a touch screen', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    const cdp = await browser.context.newCDPSession(page);
    const touch = (type, points) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
    const swipe = async (from, to) => {
      await touch('touchStart', [[from, 400]]);
      for (let i = 1; i <= 10; i++) await touch('touchMove', [[from + ((to - from) * i) / 10, 400]]);
      await touch('touchEnd', []);
    };
    const pinch = async (from, to) => {
      await touch('touchStart', [[640 - from / 2, 400], [640 + from / 2, 400]]);
      for (let i = 1; i <= 8; i++) {
        const d = from + ((to - from) * i) / 8;
        await touch('touchMove', [[640 - d / 2, 400], [640 + d / 2, 400]]);
      }
      await touch('touchEnd', []);
    };
    await swipe(1000, 400);
    assert.deepEqual(await shownPages(page), [6, 7]);
    await pinch(100, 300);
    assert.equal(await page.getAttribute('#book', 'data-zoom'), '3.00');
    await pinch(300, 100);
    assert.equal(await page.getAttribute('#book', 'data-zoom'), '1.00');
    await swipe(300, 900);
    assert.deepEqual(await shownPages(page), [4, 5]);
    await page.close();
  });

  it('jumps to a page from the thumbnail strip', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    assert.equal(await page.isVisible('#thumbs'), false);
    await page.click('[data-action="thumbnails"]');
    assert.equal(await page.isVisible('#thumbs'), true);
    assert.equal(await page.locator('.thumb').count(), 12);
    await page.click('.thumb[data-page="9"]');
    assert.deepEqual(await shownPages(page), [8, 9]);
    assert.match(page.url(), /\?page=9$/);
    assert.deepEqual(await page.$$eval('.thumb.current', (t) => t.map((b) => b.dataset.page)), ['8', '9']);
    await page.waitForFunction(() => [...document.querySelectorAll('.thumb img')].every((i) => i.complete));
    await page.screenshot({ path: path.join(ARTEFACTS, 'thumbnails.png') });
    await page.close();
  });

  it('zooms by wheel and buttons without breaking turning', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    const box = await page.locator('#book').boundingBox();
    await page.mouse.move(box.x + box.width * 0.7, box.y + box.height * 0.4);
    await page.mouse.wheel(0, -400);
    await page.waitForFunction(() => Number(document.querySelector('#book').dataset.zoom) > 1.5);
    // Dragging a zoomed book pans it instead of turning.
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.4, { steps: 8 });
    await page.mouse.up();
    assert.deepEqual(await shownPages(page), [4, 5]);
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(page), [6, 7]);
    assert.equal(await page.getAttribute('#book', 'data-zoom'), '1.00');
    await page.click('[data-action="zoom-in"]');
    assert.equal(await page.getAttribute('#book', 'data-zoom'), '1.50');
    await page.click('[data-action="zoom-out"]');
    assert.equal(await page.getAttribute('#book', 'data-zoom'), '1.00');
    await page.mouse.click(box.x + box.width * 0.75, box.y + box.height / 2);
    assert.deepEqual(await shownPages(page), [8, 9]);
    await page.close();
  });

  it('keeps the address on the current page and reopens at the last page read', async () => {
    const first = (await openBook(browser.context, books.basic, '?page=5')).page;
    await first.keyboard.press('ArrowRight');
    await shownPages(first);
    assert.match(first.url(), /book\.html\?page=6$/);
    await first.close();
    const again = (await openBook(browser.context, books.basic, '')).page;
    assert.deepEqual(await shownPages(again), [6, 7]);
    // An address that names a page wins, whatever its case, as in index.html.
    await again.goto(again.url().replace(/\?.*$/, '') + '?PAGE=11');
    await again.waitForSelector('html[data-ready="true"]');
    assert.deepEqual(await shownPages(again), [10, 11]);
    await again.close();

    // Orvane.exe unpacks its book to a new place at every start, in a folder
    // named as at publish time; the page read is remembered all the same.
    const uuid = '0f8a5f1e-3c2b-4d6e-9a7b-1c2d3e4f5a6b';
    const firstStart = path.join(root, 'start1', uuid);
    const secondStart = path.join(root, 'start2', uuid);
    fs.cpSync(books.basic, firstStart, { recursive: true });
    fs.cpSync(books.basic, secondStart, { recursive: true });
    const exe1 = (await openBook(browser.context, firstStart, '?page=8')).page;
    await exe1.close();
    const exe2 = (await openBook(browser.context, secondStart, '')).page;
    assert.deepEqual(await shownPages(exe2), [8, 9]);
    await exe2.close();
  });

  it('shows only the controls the settings allow', async () => {
    const visible = async (page, selector) => page.isVisible(selector);
    const cases = [
      { book: 'basic', on: ['thumbnails', 'print', 'fullscreen', 'autoflip', 'sound'], off: [], logo: true, seam: true },
      { book: 'bare', on: ['zoom-in'], off: ['thumbnails', 'print', 'fullscreen', 'autoflip', 'sound'], logo: false, seam: false },
    ];
    for (const c of cases) {
      const { page } = await openBook(browser.context, books[c.book], '?page=2');
      for (const action of c.on) assert.equal(await visible(page, `[data-action="${action}"]`), true, c.book + ' ' + action);
      for (const action of c.off) assert.equal(await visible(page, `[data-action="${action}"]`), false, c.book + ' ' + action);
      assert.equal(await visible(page, '#logo'), c.logo, c.book + ' logo');
      assert.equal(await visible(page, '.seam'), c.seam, c.book + ' seam');
      await page.close();
    }
    const { page, pageErrors } = await openBook(browser.context, books.nobar, '');
    assert.equal(await visible(page, '#controlbar'), false);
    assert.equal(await page.textContent('#logo'), HOSTILE_LOGO);
    assert.equal(await page.title(), HOSTILE_LOGO);
    assert.equal(await page.evaluate(() => window.__hacked), undefined);
    assert.deepEqual(pageErrors, []);
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(page), [2, 3]);
    await page.close();
  });

  it('starts the music copied beside the book on the first interaction', async () => {
    const book = await openBook(browser.context, books.basic, '?page=1');
    const sound = '[data-action="sound"]';
    assert.equal(await book.page.getAttribute(sound, 'aria-pressed'), 'false');
    assert.ok(!book.requests.some((url) => url.endsWith('/tune.wav')));
    await book.page.keyboard.press('ArrowRight');
    await book.page.waitForSelector(sound + '[aria-pressed="true"]');
    assert.ok(book.requests.some((url) => url.endsWith('/tune.wav')));
    await book.page.click(sound);
    await book.page.waitForSelector(sound + '[aria-pressed="false"]');
    await book.page.close();
  });

  it('turns pages by itself after the play button', async () => {
    const { page } = await openBook(browser.context, books.autoflip, '?page=1');
    await page.click('[data-action="autoflip"]');
    await page.waitForFunction(() => document.querySelector('#book').dataset.pages === '2,3', null, { timeout: 5000 });
    await page.click('[data-action="autoflip"]');
    assert.equal(await page.getAttribute('[data-action="autoflip"]', 'aria-pressed'), 'false');
    await page.close();
  });

  it('loads only the pages near the spread of a 300-page book', async () => {
    const book = await openBook(browser.context, books.big, '?page=150');
    const { page } = book;
    const pagesLoaded = () => new Set(book.requests.filter((u) => /\/Images\/\d+\.jpg$/.test(u))).size;
    assert.deepEqual(await shownPages(page), [150, 151]);
    assert.ok(pagesLoaded() <= 10, pagesLoaded() + ' page images loaded at first');
    for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(page), [160, 161]);
    assert.ok(pagesLoaded() <= 20, pagesLoaded() + ' page images loaded after five turns');
    assert.equal(await page.evaluate(() => document.querySelectorAll('img').length) <= 12, true);
    await page.click('[data-action="thumbnails"]');
    await page.waitForFunction(() => document.querySelectorAll('.thumb img').length > 0);
    const thumbImages = await page.evaluate(() => document.querySelectorAll('.thumb img').length);
    assert.ok(thumbImages < 60, thumbImages + ' thumbnails loaded');
    await page.close();
  });

  it('says what is wrong with a book that lacks its settings or a page', async () => {
    const gaps = await openBook(browser.context, books.gaps, '?page=3');
    assert.deepEqual(await shownPages(gaps.page), [2, 3]);
    assert.equal(await gaps.page.textContent('[data-page="3"] .missing'), 'Page 3 is missing.');
    await gaps.page.close();

    fs.rmSync(path.join(books.gaps, 'setting.js'));
    const bare = await openBook(browser.context, books.gaps, '', { waitReady: false });
    await bare.page.waitForSelector('#message:not([hidden])');
    assert.match(await bare.page.textContent('#message'), /settings \(setting\.js\) are missing/);
    assert.deepEqual(bare.pageErrors, []);
    await bare.page.close();
  });
  it('prints the pages on show from the browser menu and to PDF, not only from the print button', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    const printed = async () => {
      await page.waitForFunction(() => [...document.querySelectorAll('#print-area img')].every((i) => i.complete));
      return pdfContents(await page.pdf({ format: 'A4', landscape: true }));
    };
    // page.pdf() prints as chromium's --print-to-pdf does, without a word to the page.
    assert.deepEqual(await printed(), { pages: 2, images: 2 });
    await page.keyboard.press('Home');
    assert.deepEqual(await shownPages(page), [1]);
    assert.deepEqual(await printed(), { pages: 1, images: 1 });
    // A second print still has the pages: nothing is taken away after printing.
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    assert.deepEqual(await printed(), { pages: 1, images: 1 });
    await page.close();
  });

  it('opens the thumbnail strip at the page with only the thumbnails near it loaded', async () => {
    fs.rmSync(path.join(books.bigthumbs, 'Images', 'thumbs', '144.jpg'));
    const book = await openBook(browser.context, books.bigthumbs, '?page=150');
    const { page } = book;
    assert.deepEqual(await shownPages(page), [150, 151]);
    const before = book.requests.length;
    await page.click('[data-action="thumbnails"]');
    await page.waitForSelector('.thumb[data-page="150"] img');
    await stripAtRest(page);
    await page.waitForFunction(() => [...document.querySelectorAll('.thumb img')].every((i) => i.complete));
    const asked = book.requests.slice(before);
    const thumbsAsked = asked.filter((u) => /\/Images\/thumbs\/\d+\.jpg$/.test(u));
    const pagesAsked = asked.filter((u) => /\/Images\/\d+\.jpg$/.test(u));
    assert.ok(thumbsAsked.length > 0 && thumbsAsked.length <= 24, thumbsAsked.length + ' thumbnails loaded');
    assert.match(await page.$eval('.thumb[data-page="150"] img', (i) => i.currentSrc), /\/Images\/thumbs\/150\.jpg$/);
    // The one thumbnail that is missing is stood in for by its page.
    assert.deepEqual(pagesAsked.map((u) => u.replace(/^.*\//, '')), ['144.jpg']);
    assert.match(await page.$eval('.thumb[data-page="144"] img', (i) => i.currentSrc), /\/Images\/144\.jpg$/);

    // A few quick turns of the wheel move the strip by as much as they turned.
    const box = await page.locator('#thumbs').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const start = await page.$eval('#thumbs', (t) => t.scrollLeft);
    for (let i = 0; i < 5; i++) await page.mouse.wheel(0, 100);
    await stripAtRest(page);
    const moved = (await page.$eval('#thumbs', (t) => t.scrollLeft)) - start;
    assert.ok(Math.abs(moved - 500) <= 50, 'the strip moved by ' + moved);
    await page.close();
  });

  it('shows a stand-in and a loading sign, never a blank sheet, until a page is decoded', async () => {
    const server = await serveFolder(books.thumbed);
    try {
      let releasePage;
      const book = await openBook(browser.context, books.thumbed, '?page=1', {
        url: server.url,
        before: async (page) => (releasePage = await hold(page, /\/Images\/41\.jpg$/)),
      });
      const { page } = book;
      await page.fill('#page-input', '41');
      await page.press('#page-input', 'Enter');
      assert.deepEqual(await shownPages(page), [40, 41]);
      const sheet = '[data-page="41"] .sheet';
      await page.waitForFunction((s) => {
        const standIn = document.querySelector(s + ' .stand-in');
        return standIn && standIn.complete && standIn.naturalWidth > 0;
      }, sheet);
      assert.equal(await page.isVisible(sheet + ' .loading-sign'), true);
      assert.equal(await page.isVisible(sheet + ' img.page'), false);
      assert.ok((await whiteShare(page, '[data-page="41"]')) < 0.3, 'page 41 shows as a blank sheet');
      await page.waitForFunction((s) => getComputedStyle(document.querySelector(s)).opacity === '1', sheet + ' .loading-sign');
      await page.screenshot({ path: path.join(ARTEFACTS, 'loading.png') });

      releasePage();
      await page.waitForSelector(sheet + '.ready img.page', { state: 'visible' });
      assert.equal(await page.locator(sheet + ' .stand-in, ' + sheet + ' .loading-sign').count(), 0);
      assert.deepEqual(book.pageErrors, []);
      await page.close();

      // A book without thumbnails shows the sign alone, and is ready only
      // once its first pages are decoded.
      let releaseFirst;
      const bare = await openBook(browser.context, books.thumbed, '?page=1', {
        url: server.url,
        waitReady: false,
        before: async (p) => {
          await p.route(/\/Images\/thumbs\//, (route) => route.abort());
          releaseFirst = await hold(p, /\/Images\/1\.jpg$/);
        },
      });
      await bare.page.waitForSelector('[data-page="1"] .sheet.loading .loading-sign', { state: 'visible' });
      assert.equal(await bare.page.getAttribute('html', 'data-ready'), null);
      assert.ok((await whiteShare(bare.page, '[data-page="1"]')) < 0.3, 'page 1 shows as a blank sheet');
      await bare.page.waitForFunction(() => getComputedStyle(document.querySelector('.loading-sign')).opacity === '1');
      await bare.page.screenshot({ path: path.join(ARTEFACTS, 'loading-without-thumbnails.png') });
      releaseFirst();
      await bare.page.waitForSelector('html[data-ready="true"]');
      assert.equal(await bare.page.isVisible('[data-page="1"] .sheet.ready img.page'), true);
      await bare.page.close();
    } finally {
      await server.close();
    }
  });

  it('moves along the open strip with the keyboard, one tab stop for the whole strip', async () => {
    const { page } = await openBook(browser.context, books.big, '?page=150');
    await page.click('[data-action="thumbnails"]');
    const focused = () => page.evaluate(() => document.activeElement.dataset.page || document.activeElement.dataset.action || document.activeElement.id);
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(), '151');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(), '152');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    // The book stays where it was while the strip is open...
    assert.deepEqual(await shownPages(page), [150, 151]);
    // ...until Enter opens the page.
    await page.keyboard.press('Enter');
    assert.deepEqual(await shownPages(page), [152, 153]);
    assert.deepEqual(await page.$$eval('.thumb[aria-current="page"]', (t) => t.map((b) => b.dataset.page)), ['152', '153']);
    assert.deepEqual(await page.$$eval('#thumbs [tabindex="0"]', (t) => t.map((b) => b.dataset.page)), ['152']);

    // From the side arrow, Tab crosses the strip in one step to the control bar.
    await page.focus('.side-turn[data-turn="forward"]');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), '152');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.querySelector('#controlbar').contains(document.activeElement)), true);

    // Escape closes the strip; then the arrows turn the book again.
    await page.focus('.thumb[data-page="152"]');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#thumbs'), false);
    assert.equal(await focused(), 'thumbnails');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await shownPages(page), [154, 155]);
    await page.close();

    // A right-to-left strip runs from the right: the left arrow goes on.
    const rtl = (await openBook(browser.context, books.rtl, '?page=2')).page;
    await rtl.click('[data-action="thumbnails"]');
    await rtl.keyboard.press('ArrowLeft');
    assert.equal(await rtl.evaluate(() => document.activeElement.dataset.page), '3');
    await rtl.keyboard.press('ArrowRight');
    await rtl.keyboard.press('ArrowRight');
    assert.equal(await rtl.evaluate(() => document.activeElement.dataset.page), '1');
    await rtl.close();
  });

  it('names the book, the strip and every button apart for screen readers', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    await page.click('[data-action="thumbnails"]');
    const named = await page.evaluate(() => {
      const of = (s) => document.querySelector(s);
      const label = (e) => e.getAttribute('aria-label');
      return {
        book: [of('#book').getAttribute('role'), label(of('#book'))],
        strip: [of('#thumbs').getAttribute('role'), label(of('#thumbs'))],
        buttons: [...document.querySelectorAll('.side-turn, #controlbar button')].map(label),
        thumb: label(of('.thumb[data-page="3"]')),
      };
    });
    assert.deepEqual(named.book, ['region', 'Book']);
    assert.deepEqual(named.strip, ['toolbar', 'All pages']);
    assert.equal(named.thumb, 'Page 3');
    assert.ok(named.buttons.every(Boolean));
    assert.equal(new Set(named.buttons).size, named.buttons.length, named.buttons.join(', '));
    await page.close();
  });

  it('follows the reduced-motion setting as it changes', async () => {
    const { page } = await openBook(browser.context, books.basic, '?page=5');
    // Whether a turn is still under way two frames after the key.
    const turning = () =>
      page.evaluate(async () => {
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
        for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r));
        return !!document.querySelector('#book').dataset.busy;
      });
    assert.equal(await turning(), true);
    await shownPages(page);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.equal(await turning(), false);
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    assert.equal(await turning(), true);
    assert.deepEqual(await shownPages(page), [10, 11]);
    await page.close();
  });

  it('draws a zoomed page from its larger image, and only pages that have one', async () => {
    const large = (book) => book.requests.filter((u) => /\/Images\/2x\//.test(u)).map((u) => u.replace(/^.*\//, ''));
    const book = await openBook(browser.context, books.sharp, '?page=5');
    const { page } = book;
    assert.deepEqual(large(book), []);
    await page.click('[data-action="zoom-in"]');
    const sharp = '[data-page="5"] img.sharp.shown';
    await page.waitForSelector(sharp);
    assert.equal(await page.$eval(sharp, (i) => i.naturalWidth), 1200);
    assert.equal(await page.locator('[data-page="4"] img.sharp').count(), 0);
    assert.deepEqual(large(book), ['5.jpg']);
    await page.click('[data-action="zoom-out"]');
    assert.equal(await page.locator('img.sharp').count(), 0);
    await page.close();

    // On a high-density screen the larger image is the page itself.
    const dense = await launch({ width: 1280, height: 800 }, 2);
    try {
      const hd = await openBook(dense.context, books.sharp, '?page=5');
      const source = (n) => hd.page.$eval(`[data-page="${n}"] img.page`, (i) => i.currentSrc.replace(/^.*\/Images\//, ''));
      assert.equal(await source(5), '2x/5.jpg');
      assert.equal(await source(4), '4.jpg');
      await hd.page.keyboard.press('ArrowRight');
      assert.deepEqual(await shownPages(hd.page), [6, 7]);
      await hd.page.keyboard.press('ArrowRight');
      assert.deepEqual(await shownPages(hd.page), [8, 9]);
      await hd.page.waitForSelector('[data-page="8"] .sheet.ready');
      assert.equal(await source(8), '2x/8.jpg');
      assert.deepEqual(large(hd).sort(), ['5.jpg', '8.jpg']);
      await hd.page.close();

      // A larger image gone missing leaves the page at its own size.
      const gone = path.join(root, 'sharp-gone');
      fs.cpSync(books.sharp, gone, { recursive: true });
      fs.rmSync(path.join(gone, 'Images', '2x', '5.jpg'));
      const fallback = await openBook(dense.context, gone, '?page=5');
      assert.match(await fallback.page.$eval('[data-page="5"] .sheet.ready img.page', (i) => i.currentSrc), /\/Images\/5\.jpg$/);
      await fallback.page.close();
    } finally {
      await dense.close();
    }
  });

  it('reads a setting.xml edited after publishing when served over http', async () => {
    const xmlPath = path.join(books.served, 'setting.xml');
    const published = fs.readFileSync(xmlPath, 'utf8');
    fs.writeFileSync(xmlPath, published.replace('<righttoleft>0</righttoleft>', '<righttoleft>1</righttoleft>'));
    const server = await serveFolder(books.served);
    try {
      const readFirst = async (book) => {
        assert.deepEqual(await shownPages(book.page), [2, 3]);
        return book.page.getAttribute('[data-place="right"]', 'data-page');
      };
      const served = await openBook(browser.context, books.served, '?page=2', { url: server.url });
      assert.equal(await readFirst(served), '2');
      // setting.js still gives the background.
      assert.equal(await served.page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(42, 52, 64)');
      await served.page.keyboard.press('ArrowLeft');
      assert.deepEqual(await shownPages(served.page), [4, 5]);
      assert.deepEqual(served.pageErrors, []);
      await served.page.close();

      // From disk setting.js is the way in, and so it is over http when
      // setting.xml cannot be read.
      const fromDisk = await openBook(browser.context, books.served, '?page=2');
      assert.equal(await readFirst(fromDisk), '3');
      await fromDisk.page.close();
      fs.writeFileSync(xmlPath, '<Tovak><righttoleft>1</righttoleft>');
      const broken = await openBook(browser.context, books.served, '?page=2', { url: server.url });
      assert.equal(await readFirst(broken), '3');
      await broken.page.close();
    } finally {
      await server.close();
      fs.writeFileSync(xmlPath, published);
    }
  });
  it('keeps to its own folder whatever image folders setting.js names', async () => {
    const folder = path.join(root, 'hostile-folders');
    fs.cpSync(books.basic, folder, { recursive: true });
    for (const [thumbs, large] of [
      ['../basic/Images', '/etc'],
      ['Images/../../basic/Images', 'https://example.com/Images'],
      ['//example.com/Images', '..'],
    ]) {
      fs.appendFileSync(
        path.join(folder, 'setting.js'),
        `window.pagoraBook.thumbnailFolder = ${JSON.stringify(thumbs)};\n` +
          `window.pagoraBook.largeFolder = ${JSON.stringify(large)};\n` +
          'window.pagoraBook.largePages = [4, 5];\n'
      );
      const book = await openBook(browser.context, folder, '?page=5');
      await book.page.click('[data-action="thumbnails"]');
      await book.page.waitForFunction(() => [...document.querySelectorAll('.thumb img')].every((i) => i.complete));
      await book.page.click('[data-action="zoom-in"]');
      assert.deepEqual(book.outside, [], thumbs);
      const ours = /\/hostile-folders\/(Images\/\d+\.jpg|setting\.js|tune\.wav|book\.(js|css|html\?page=5))$/;
      assert.deepEqual(book.requests.filter((u) => !ours.test(u)), [], thumbs);
      await book.page.close();
    }
  });
});
