// Shared by the browser tests and the viewer benchmark: makes published books
// on disk and opens them from file:// in Debian's chromium, driven by
// playwright-core (resolved through NODE_PATH; the browser is never
// downloaded). Every request the page makes is recorded, so a test can tell
// that nothing left the book's folder.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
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
// returns its folder. options: pages, size "WxH", colour, wav, skip, and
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
  for (const [name, value] of Object.entries(options.settings || {})) args.push('--set', name + '=' + value);
  const run = spawnSync(tool, args, { encoding: 'utf8', env: { QT_QPA_PLATFORM: 'offscreen', ...process.env } });
  if (run.status !== 0) throw new Error('making the book failed: ' + run.stderr + run.stdout);
  return folder;
}

// A chromium with a fresh profile of its own; close() removes the profile.
async function launch(viewport = { width: 1280, height: 800 }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pagora-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS,
    viewport,
    deviceScaleFactor: 1,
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

// Opens folder/book.html with the query (e.g. "?page=5") in a new tab and
// waits until the first pages are shown. The returned record lists console
// errors, script errors and every request outside the folder.
async function openBook(context, folder, query = '', options = {}) {
  const page = await context.newPage();
  if (options.viewport) await page.setViewportSize(options.viewport);
  const inside = pathToFileURL(path.resolve(folder)).href + '/';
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

function tempFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

module.exports = { FLAGS, makeBook, launch, openBook, shownPages, tempFolder };
