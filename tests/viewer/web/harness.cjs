// Shared by the browser tests and the viewer benchmark: makes published books
// on disk and opens them from file:// in Debian's chromium, driven by
// playwright-core (resolved through NODE_PATH; the browser is never
// downloaded). Every request the page makes is recorded, so a test can tell
// that nothing left the book's folder.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const CHROMIUM = process.env.PAGORA_CHROMIUM || '/usr/bin/chromium';
const FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// Lays out a book with pagora_make_test_book (PAGORA_MAKE_TEST_BOOK) and
// returns its folder. options: pages, size "WxH", colour, wav, skip, thumbs
// (write thumbnails), large ("all" or [page, ...] with a 2x image), movie
// (main.swf and index.html written by libtessary, PAGORA_TESSARY), and
// settings {element: value} for setting.xml.
function makeBook(folder, options = {}) {
  const tool = process.env.PAGORA_MAKE_TEST_BOOK;
  if (!tool) throw new Error('PAGORA_MAKE_TEST_BOOK names no book maker');
  const args = [folder];
  if (options.pages !== undefined) args.push('--pages', String(options.pages));
  if (options.size) args.push('--size', options.size);
  if (options.colour) args.push('--colour', options.colour);
  if (options.wav) args.push('--wav', options.wav);
  if (options.skip) args.push('--skip', String(options.skip));
  if (options.thumbs) args.push('--thumbs');
  if (options.large) args.push('--large', [].concat(options.large).join(','));
  if (options.movie) {
    if (!process.env.PAGORA_TESSARY) throw new Error('PAGORA_TESSARY names no frame builder');
    args.push('--tessary', process.env.PAGORA_TESSARY);
  }
  for (const [name, value] of Object.entries(options.settings || {})) args.push('--set', name + '=' + value);
  const run = spawnSync(tool, args, { encoding: 'utf8', env: { QT_QPA_PLATFORM: 'offscreen', ...process.env } });
  if (run.status !== 0) throw new Error('making the book failed: ' + run.stderr + run.stdout);
  return folder;
}

// A chromium with a fresh profile of its own; close() removes the profile.
async function launch(viewport = { width: 1280, height: 800 }, deviceScaleFactor = 1) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pagora-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS,
    viewport,
    deviceScaleFactor,
  });
  return {
    context,
    profile,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.xml': 'application/xml',
  '.jpg': 'image/jpeg',
  '.png': 'image/png',
  '.wav': 'audio/wav',
  '.swf': 'application/x-shockwave-flash',
};

// Serves folder over http on 127.0.0.1 (a port of the system's choosing) as a
// web host would; resolves to { url, close() } with url ending in '/'.
function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = path.resolve(root, '.' + name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': CONTENT_TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: 'http://127.0.0.1:' + server.address().port + '/',
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Opens folder/book.html with the query (e.g. "?page=5") in a new tab and
// waits until the first pages are shown. The returned record lists console
// errors, script errors and every request outside the folder. options:
// viewport, waitReady (false: do not wait), url (the folder's address when
// it is served rather than opened from disk), before(page) (run before the
// book is opened, e.g. to hold requests).
async function openBook(context, folder, query = '', options = {}) {
  const page = await context.newPage();
  if (options.viewport) await page.setViewportSize(options.viewport);
  if (options.before) await options.before(page);
  const inside = options.url || pathToFileURL(path.resolve(folder)).href + '/';
  const record = { page, consoleErrors: [], pageErrors: [], outside: [], requests: [] };
  page.on('console', (m) => {
    if (m.type() === 'error') record.consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => record.pageErrors.push(String(e)));
  page.on('request', (r) => {
    const url = r.url();
    record.requests.push(url);
    if (!url.startsWith(inside) && !url.startsWith('data:')) record.outside.push(url);
  });
  await page.goto(inside + 'book.html' + query);
  if (options.waitReady !== false) await page.waitForSelector('html[data-ready="true"]', { timeout: 15000 });
  return record;
}

// The pages on show, in reading order, once no page is turning.
async function shownPages(page) {
  await page.waitForFunction(() => !document.querySelector('#book').dataset.busy, null, { timeout: 10000 });
  const text = await page.getAttribute('#book', 'data-pages');
  return text ? text.split(',').map(Number) : [];
}

// The Ruffle web player, from the build tree's node packages (NODE_PATH).
function ruffleFolder() {
  for (const dir of (process.env.NODE_PATH || '').split(path.delimiter).filter(Boolean)) {
    const folder = path.join(dir, '@ruffle-rs', 'ruffle');
    if (fs.existsSync(path.join(folder, 'ruffle.js'))) return folder;
  }
  throw new Error('@ruffle-rs/ruffle is not installed below NODE_PATH');
}

const RUFFLE_PREFIX = '__ruffle__/';

// Lets every page of the context play Flash content with Ruffle, as the
// Ruffle browser extension would: the player's files are answered from the
// node packages under <site>/__ruffle__/ and the player is added to each
// document once it is parsed. The book's own files stay as they are.
// Ruffle draws with its canvas renderer: its WebGL renderer, on the software
// adapter these machines have, covers the movie with a notice about hardware
// acceleration the first time the pointer comes over it.
async function addRuffle(context, site) {
  const folder = ruffleFolder();
  await context.route(site + RUFFLE_PREFIX + '**', (route) => {
    const name = new URL(route.request().url()).pathname.split('/').pop();
    const file = path.join(folder, name);
    if (!/^[\w.-]+$/.test(name) || !fs.existsSync(file)) return route.fulfill({ status: 404 });
    const type = name.endsWith('.wasm') ? 'application/wasm' : name.endsWith('.js') ? 'text/javascript' : 'application/octet-stream';
    return route.fulfill({ status: 200, contentType: type, body: fs.readFileSync(file) });
  });
  await context.addInitScript((publicPath) => {
    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.config = {
      publicPath,
      autoplay: 'on',
      unmuteOverlay: 'hidden',
      splashScreen: false,
      contextMenu: 'off',
      logLevel: 'info',
      preferredRenderer: 'canvas',
    };
    document.addEventListener('DOMContentLoaded', () => {
      const script = document.createElement('script');
      script.src = publicPath + 'ruffle.js';
      document.head.appendChild(script);
    });
  }, site + RUFFLE_PREFIX);
}

// Opens <site>index.html with the query in a new tab of a context that has
// addRuffle. The record gathers the movie's trace lines ("pagora-flipbook:
// ..." without the prefix), Ruffle's error lines and script errors.
async function openMovie(context, site, query = '', options = {}) {
  const page = await context.newPage();
  if (options.viewport) await page.setViewportSize(options.viewport);
  const record = { page, traces: [], errors: [], pageErrors: [], requests: [] };
  page.on('console', (m) => {
    const text = m.text();
    const trace = /pagora-flipbook: ([^%]*?)(?: color:|$)/.exec(text);
    if (trace) record.traces.push(trace[1].trim());
    if (/%cERROR%c/.test(text)) record.errors.push(text);
  });
  page.on('pageerror', (e) => record.pageErrors.push(String(e)));
  page.on('request', (r) => record.requests.push(r.url()));
  await page.goto(site + (options.file || 'index.html') + query);
  return record;
}

// Waits until the movie has traced a line that matches expected (a string:
// equals it) among its traces from index `after` on; resolves to that line.
async function waitForTrace(record, expected, { after = 0, timeout = 20000 } = {}) {
  const matches = (t) => (typeof expected === 'string' ? t === expected : expected.test(t));
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const found = record.traces.slice(after).find(matches);
    if (found !== undefined) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the movie never traced ' + expected + '; it traced: ' + JSON.stringify(record.traces.slice(after)));
}

function tempFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

module.exports = {
  FLAGS,
  addRuffle,
  makeBook,
  launch,
  openBook,
  openMovie,
  serveFolder,
  shownPages,
  tempFolder,
  waitForTrace,
};
