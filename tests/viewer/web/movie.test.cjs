// main.swf, the flip-book movie, played from the published index.html by the
// Ruffle web player in headless chromium: books laid out as a publish leaves
// them (main.swf and index.html written by libtessary), served over http
// (Ruffle fetches its own code, which a file:// page may not do).
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { addRuffle, launch, makeBook, openMovie, serveFolder, tempFolder, waitForTrace } = require('./harness.cjs');

const ARTEFACTS = process.env.PAGORA_ARTEFACTS || tempFolder('pagora-artefacts-');
const VIEWPORT = { width: 1000, height: 600 };
// Points well inside the left and right page of a 600x450 book in VIEWPORT,
// between a page's frame and its big number.
const LEFT = { x: 250, y: 170 };
const RIGHT = { x: 750, y: 170 };

// The paper colour of page n as pagora_make_test_book paints it:
// HSV ((n * 47) mod 360, 70, 245).
function paper(n) {
  const h = (n * 47) % 360;
  const s = 70 / 255;
  const v = 245 / 255;
  const f = (k) => {
    const m = (k + h / 60) % 6;
    return Math.round(255 * (v - v * s * Math.max(0, Math.min(m, 4 - m, 1))));
  };
  return [f(5), f(3), f(1)];
}

function hex(text) {
  return [1, 3, 5].map((i) => parseInt(text.substr(i, 2), 16));
}

// The mean colour of the 6x6 pixels around (x, y) and the darkest channel
// value of a square of half-size `spread` there, read from a screenshot.
async function pixels(page, x, y, spread = 3) {
  const png = await page.screenshot({ clip: { x: x - spread, y: y - spread, width: 2 * spread, height: 2 * spread } });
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
    const sum = [0, 0, 0];
    let darkest = 255;
    const cx = canvas.width / 2;
    for (let i = 0; i < px.length; i += 4) {
      for (let c = 0; c < 3; c++) darkest = Math.min(darkest, px[i + c]);
      const p = i / 4;
      if (Math.abs((p % canvas.width) - cx) <= 3 && Math.abs(Math.floor(p / canvas.width) - canvas.height / 2) <= 3) {
        for (let c = 0; c < 3; c++) sum[c] += px[i + c];
      }
    }
    const n = Math.min(36, px.length / 4);
    return { mean: sum.map((v) => Math.round(v / n)), darkest };
  }, png.toString('base64'));
}

function near(a, b, tolerance = 14) {
  return a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
}

// Waits until the screen shows colour around point (the page images come in
// after the spread has settled).
async function waitForColour(page, point, colour, timeout = 15000) {
  const end = Date.now() + timeout;
  let seen;
  while (Date.now() < end) {
    seen = (await pixels(page, point.x, point.y)).mean;
    if (near(seen, colour)) return;
    await page.waitForTimeout(100);
  }
  assert.fail('at ' + JSON.stringify(point) + ' the movie shows ' + seen + ', not ' + colour);
}

// A click as a hand makes it: the pointer comes in, rests, presses, lets go.
async function clickAt(page, x, y) {
  await page.mouse.move(x - 20, y);
  await page.mouse.move(x, y, { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
}

async function dragFrom(page, from, to) {
  await page.mouse.move(from.x - 10, from.y);
  await page.mouse.move(from.x, from.y, { steps: 2 });
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
}

// Ruffle's errors apart from the page images a book leaves out on purpose.
function actionScriptErrors(record, allowedMissing = []) {
  return record.errors.filter((e) => !allowedMissing.some((name) => e.includes(name) && /\b404\b|Not Found/.test(e)));
}

// The page numbers of the images the movie asked for.
function requestedPages(record) {
  return [...new Set(record.requests.map((u) => /\/Images\/(\d+)\.jpg$/.exec(u)).filter(Boolean).map((m) => Number(m[1])))].sort(
    (a, b) => a - b
  );
}

// The resident memory of the renderer processes of the chromium that runs
// with this profile, in MB (the movie plays in one of them).
function rendererMegabytes(profile) {
  const read = (pid, name) => {
    try {
      return fs.readFileSync(`/proc/${pid}/${name}`, 'utf8');
    } catch {
      return ''; // the process has gone
    }
  };
  const processes = fs
    .readdirSync('/proc')
    .filter((n) => /^\d+$/.test(n))
    .map((pid) => ({ pid, parent: (/^\d+ \(.*\) \S+ (\d+)/s.exec(read(pid, 'stat')) || [])[1], cmdline: read(pid, 'cmdline') }));
  const ours = new Set(processes.filter((p) => p.cmdline.includes(profile) && !p.cmdline.includes('--type=')).map((p) => p.pid));
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of processes) {
      if (!ours.has(p.pid) && ours.has(p.parent)) ours.add(p.pid), (grew = true);
    }
  }
  let kb = 0;
  for (const p of processes) {
    if (!ours.has(p.pid) || !p.cmdline.includes('--type=renderer')) continue;
    const rss = /VmRSS:\s+(\d+) kB/.exec(read(p.pid, 'status'));
    if (rss) kb += Number(rss[1]);
  }
  assert.ok(kb > 0, 'no renderer process of ' + profile);
  return Math.round(kb / 1024);
}

describe('flip-book movie in Ruffle', () => {
  let root;
  let browser;
  const sites = {};

  before(async () => {
    root = tempFolder('pagora-movies-');
    fs.mkdirSync(ARTEFACTS, { recursive: true });
    browser = await launch(VIEWPORT);
    const make = async (name, options) => {
      const folder = makeBook(path.join(root, name), { movie: true, ...options });
      sites[name] = await serveFolder(folder);
      await addRuffle(browser.context, sites[name].url);
      return folder;
    };
    await make('basic', { pages: 12, colour: '#88aacc' });
    await make('thumbed', { pages: 12, colour: '#88aacc', thumbs: true });
    await make('rtl', { pages: 12, colour: '#88aacc', settings: { righttoleft: '1' } });
    // Colours a hand may add to setting.xml: the stage's and that of an empty page.
    const gaps = await make('gaps', { pages: 6, colour: '#88aacc', skip: 3 });
    const xml = fs.readFileSync(path.join(gaps, 'setting.xml'), 'utf8');
    fs.writeFileSync(
      path.join(gaps, 'setting.xml'),
      xml.replace('</Tovak>', '\t<bgcolor>#203040</bgcolor>\n\t<pagecolor>0xffeecc</pagecolor>\n</Tovak>')
    );
    await make('big', { pages: 300, size: '200x150' });
    await make('heavy', { pages: 300, size: '1600x1200' });
    await make('dressed', {
      pages: 4,
      colour: '#ffffff',
      wav: 'tune.mp3',
      settings: { logo: 'My Album', bgsound: 'C:\\Music\\tune.mp3', controlbar: '0' },
    });
    const unread = await make('unread', { pages: 4 });
    fs.rmSync(path.join(unread, 'setting.xml'));
    const broken = await make('broken', { pages: 4 });
    fs.writeFileSync(path.join(broken, 'setting.xml'), '<?xml version="1.0"?>\n<Tovak information=""><pagecount>4</pagec');
  });

  after(async () => {
    if (browser) await browser.close();
    for (const site of Object.values(sites)) await site.close();
    if (root) fs.rmSync(root, { recursive: true, force: true });
  });

  it('opens on page 1 alone on the right, drawn from its image', async () => {
    const movie = await openMovie(browser.context, sites.basic.url);
    await waitForTrace(movie, 'pages 1');
    await waitForColour(movie.page, RIGHT, paper(1));
    await waitForColour(movie.page, LEFT, hex('#88aacc'));
    await movie.page.screenshot({ path: path.join(ARTEFACTS, 'movie-cover.png') });
    assert.deepEqual(actionScriptErrors(movie), []);
    assert.deepEqual(movie.pageErrors, []);
    await movie.page.close();
  });

  it('turns to pages 2-3 by a click on the right edge and back by one on the left edge', async () => {
    const movie = await openMovie(browser.context, sites.basic.url);
    await waitForTrace(movie, 'pages 1');
    let seen = movie.traces.length;
    await clickAt(movie.page, 980, 300);
    await waitForTrace(movie, 'pages 2,3', { after: seen });
    await waitForColour(movie.page, LEFT, paper(2));
    await waitForColour(movie.page, RIGHT, paper(3));
    seen = movie.traces.length;
    await clickAt(movie.page, 20, 300);
    await waitForTrace(movie, 'pages 1', { after: seen });
    await waitForColour(movie.page, RIGHT, paper(1));
    assert.deepEqual(actionScriptErrors(movie), []);
    await movie.page.close();
  });

  it('turns by a drag past a third of the way and lets a short drag fall back', async () => {
    const movie = await openMovie(browser.context, sites.basic.url);
    await waitForTrace(movie, 'pages 1');
    let seen = movie.traces.length;
    await dragFrom(movie.page, { x: 960, y: 300 }, { x: 880, y: 300 });
    assert.equal(await waitForTrace(movie, /^pages /, { after: seen }), 'pages 1');
    seen = movie.traces.length;
    await dragFrom(movie.page, { x: 960, y: 300 }, { x: 200, y: 300 });
    await waitForTrace(movie, 'pages 2,3', { after: seen });
    await waitForColour(movie.page, LEFT, paper(2));
    assert.deepEqual(actionScriptErrors(movie), []);
    await movie.page.close();
  });

  it('opens the page index.html?page= names', async () => {
    const movie = await openMovie(browser.context, sites.basic.url, '?page=5');
    await waitForTrace(movie, 'pages 4,5');
    await waitForColour(movie.page, LEFT, paper(4));
    await waitForColour(movie.page, RIGHT, paper(5));
    assert.ok(!movie.traces.includes('pages 1'), JSON.stringify(movie.traces));
    assert.deepEqual(actionScriptErrors(movie), []);
    await movie.page.close();
  });

  it('lays a right-to-left book out the other way and turns it from the left edge', async () => {
    const movie = await openMovie(browser.context, sites.rtl.url);
    await waitForTrace(movie, 'pages 1');
    await waitForColour(movie.page, LEFT, paper(1));
    await waitForColour(movie.page, RIGHT, hex('#88aacc'));
    const seen = movie.traces.length;
    await clickAt(movie.page, 980, 300); // the empty side: nothing to turn
    await clickAt(movie.page, 20, 300);
    await waitForTrace(movie, 'pages 2,3', { after: seen });
    await waitForColour(movie.page, RIGHT, paper(2));
    await waitForColour(movie.page, LEFT, paper(3));
    assert.deepEqual(movie.traces.slice(seen).filter((t) => t.startsWith('pages ')), ['pages 2,3']);
    assert.deepEqual(actionScriptErrors(movie), []);
    await movie.page.close();
  });

  it('opens the thumbnail strip with T, from the small images where the book has them, and turns to a thumbnail clicked', async () => {
    // 85 x 64 thumbnails 6 apart, ten of them centred on the 1000 pixels,
    // in the strip that ends where the control bar begins (564 - 84 + 10).
    const thumb = (i) => ({ x: 48 + i * 91 + 42, y: 500 });
    for (const [name, from] of [
      ['thumbed', '/Images/thumbs/8.jpg'],
      ['basic', '/Images/8.jpg'],
    ]) {
      const movie = await openMovie(browser.context, sites[name].url);
      await waitForTrace(movie, 'pages 1');
      await clickAt(movie.page, 500, 40); // on the stage above the book: only the focus
      await movie.page.keyboard.press('t');
      await waitForTrace(movie, 'thumbnails on');
      await waitForTrace(movie, 'thumbnail 8');
      await waitForColour(movie.page, thumb(0), paper(1));
      await waitForColour(movie.page, thumb(7), paper(8));
      assert.ok(movie.requests.some((u) => u.endsWith(from)), name + ': ' + JSON.stringify(movie.requests));
      if (name === 'thumbed') assert.deepEqual(requestedPages(movie), [1, 2, 3], name);
      const seen = movie.traces.length;
      await clickAt(movie.page, thumb(7).x, thumb(7).y);
      await waitForTrace(movie, 'pages 8,9', { after: seen });
      assert.deepEqual(actionScriptErrors(movie, ['/thumbs/']), [], name);
      await movie.page.close();
    }
  });

  it('shows a page whose image is missing as an empty page with its number, in the colours setting.xml adds', async () => {
    const movie = await openMovie(browser.context, sites.gaps.url, '?page=3');
    await waitForTrace(movie, 'pages 2,3');
    await waitForColour(movie.page, LEFT, paper(2));
    await waitForColour(movie.page, RIGHT, hex('#ffeecc'));
    await waitForColour(movie.page, { x: 500, y: 40 }, hex('#203040'));
    // The number, in grey, in the middle of the empty page.
    const middle = await pixels(movie.page, 744, 282, 30);
    assert.ok(middle.darkest < 200, 'no number on the empty page: ' + JSON.stringify(middle));
    assert.deepEqual(actionScriptErrors(movie, ['/Images/3.jpg']), []);
    await movie.page.close();
  });

  it('says in one line when setting.xml is missing or cannot be read', async () => {
    for (const [name, text] of [
      ['unread', 'This book cannot be shown: its setting.xml is missing.'],
      ['broken', 'This book cannot be shown: its setting.xml cannot be read.'],
    ]) {
      const movie = await openMovie(browser.context, sites[name].url);
      await waitForTrace(movie, 'message ' + text);
      const line = await pixels(movie.page, 60, 22, 10);
      assert.ok(line.darkest < 120, name + ': no text on the stage');
      assert.deepEqual(actionScriptErrors(movie, ['setting.xml']), []);
      assert.deepEqual(requestedPages(movie), [], name);
      await movie.page.close();
    }
  });

  it('shows the logo, plays the music and leaves the control bar out as setting.xml says', async () => {
    const movie = await openMovie(browser.context, sites.dressed.url);
    await waitForTrace(movie, 'pages 1');
    const logo = await pixels(movie.page, 50, 16, 10);
    assert.ok(logo.darkest < 120, 'no logo text at the top left');
    // No control bar: the bottom of the stage is the page background.
    assert.ok(near((await pixels(movie.page, 300, 590)).mean, [255, 255, 255]));
    assert.ok(movie.requests.some((u) => u.endsWith('/tune.mp3')), JSON.stringify(movie.requests));
    await movie.page.close();

    const plain = await openMovie(browser.context, sites.basic.url);
    await waitForTrace(plain, 'pages 1');
    assert.ok(near((await pixels(plain.page, 150, 590)).mean, [0xf2, 0xf2, 0xf2]), 'no control bar');
    await plain.page.close();
  });

  it('loads only the pages near the open spread of a 300-page book', async () => {
    const movie = await openMovie(browser.context, sites.big.url, '?page=150');
    await waitForTrace(movie, 'pages 150,151');
    let seen = movie.traces.length;
    await clickAt(movie.page, 980, 300);
    await waitForTrace(movie, 'pages 152,153', { after: seen });
    seen = movie.traces.length;
    await movie.page.keyboard.press('End');
    await waitForTrace(movie, 'pages 300', { after: seen });
    const pages = requestedPages(movie);
    const near150 = pages.filter((p) => p >= 146 && p <= 157);
    const nearEnd = pages.filter((p) => p >= 294);
    assert.deepEqual(pages, [...near150, ...nearEnd], JSON.stringify(pages));
    assert.ok(pages.length <= 20, JSON.stringify(pages));
    assert.deepEqual(actionScriptErrors(movie), []);
    await movie.page.close();
  });

  it('keeps a 300-page book of large pages small in the player while it is read through', async () => {
    const movie = await openMovie(browser.context, sites.heavy.url, '?page=100');
    await waitForTrace(movie, 'pages 100,101');
    await waitForTrace(movie, 'image 101');
    const start = rendererMegabytes(browser.profile);
    let peak = start;
    for (let i = 0; i < 24; i++) {
      const seen = movie.traces.length;
      await clickAt(movie.page, 980, 300);
      await waitForTrace(movie, /^pages /, { after: seen });
      peak = Math.max(peak, rendererMegabytes(browser.profile));
    }
    // 24 turns have shown 48 pages of 7.7 MB each once decoded.
    assert.ok(requestedPages(movie).length >= 48, JSON.stringify(requestedPages(movie)));
    console.log(`# the renderer: ${start} MB at the start, ${peak} MB at the most`);
    assert.ok(peak - start < 200, `the player grew from ${start} MB to ${peak} MB`);
    assert.deepEqual(actionScriptErrors(movie), []);
    await movie.page.close();
  });

  it('shows the published sample album next to book.html of the same book', async () => {
    const out = path.join(root, 'published');
    const run = spawnSync(
      process.env.PAGORA_PROGRAM,
      ['publish', process.env.PAGORA_SAMPLE_PROJECT, '--type', 'html', '--out', out, '--title', 'Holiday'],
      { encoding: 'utf8', env: { QT_QPA_PLATFORM: 'offscreen', ...process.env } }
    );
    assert.equal(run.status, 0, run.stderr + run.stdout);
    const site = await serveFolder(path.join(out, 'HTML'));
    sites.published = site;
    await addRuffle(browser.context, site.url);
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1600, height: 560 });
    const traces = [];
    page.on('console', (m) => {
      const trace = /pagora-flipbook: ([^%]*?)(?: color:|$)/.exec(m.text());
      if (trace) traces.push(trace[1].trim());
    });
    await page.setContent(
      '<body style="margin:0;display:flex">' +
        `<iframe src="${site.url}index.html?page=2" style="width:800px;height:560px;border:0"></iframe>` +
        `<iframe src="${site.url}book.html?page=2" style="width:800px;height:560px;border:0"></iframe></body>`
    );
    await waitForTrace({ traces }, 'pages 2,3');
    await waitForTrace({ traces }, 'image 2');
    await waitForTrace({ traces }, 'image 3');
    const viewer = page.frames().find((f) => f.url().includes('book.html'));
    await viewer.waitForSelector('html[data-ready="true"]');
    await page.screenshot({ path: path.join(ARTEFACTS, 'movie-beside-book.png') });
    await page.close();
  });
});
