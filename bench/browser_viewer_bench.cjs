// Figures of the browser viewer on a large book: time to the first page,
// smoothness of page turns and the memory of the browser, for a 300-page
// book beside a 12-page one (the viewer keeps only the pages near the
// current spread, so the two should be close). Run it through
// bench/browser_viewer.sh, which builds what it needs.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { launch, makeBook, openBook, shownPages } = require('../tests/viewer/web/harness.cjs');

const RUNS = Number(process.env.RUNS || 5);
const TURNS = Number(process.env.TURNS || 30);
const CACHE = process.env.BENCH_CACHE || path.join(require('node:os').tmpdir(), 'pagora-viewer-bench');
const SIZE = process.env.PAGE_SIZE || '1200x900';
const BOOKS = (process.env.BOOKS || '12 300').split(/\s+/).map(Number);

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// The processes of the browser: the roots and all their descendants.
function treePids(rootPids) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (e) {
      /* the process ended meanwhile */
    }
  }
  const pids = [];
  const stack = [...rootPids];
  while (stack.length) {
    const pid = stack.pop();
    pids.push(pid);
    stack.push(...(children.get(pid) || []));
  }
  return pids;
}

// Proportional set size in MiB: shared pages are split among the processes
// that map them, so the sum is what the browser costs.
function treePssMiB(rootPids) {
  let kib = 0;
  for (const pid of treePids(rootPids)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kib += Number((rollup.match(/^Pss:\s+(\d+)/m) || [0, 0])[1]);
    } catch (e) {
      /* gone or not ours to read */
    }
  }
  return kib / 1024;
}

// CPU time in ms used so far by the browser's processes, by process type
// (renderer, gpu-process, ...). Unlike frame times it hardly depends on
// what else the machine is doing.
function treeCpuMs(rootPids) {
  const byType = {};
  for (const pid of treePids(rootPids)) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [0, 'browser'])[1];
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      byType[type] = (byType[type] || 0) + ((Number(fields[11]) + Number(fields[12])) * 1000) / CLOCK_TICKS;
    } catch (e) {
      /* gone */
    }
  }
  return byType;
}
const CLOCK_TICKS = 100;

function browserPids(profile) {
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmd = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (cmd.includes('--user-data-dir=' + profile) && !cmd.includes('--type=')) pids.push(Number(entry));
    } catch (e) {
      /* gone */
    }
  }
  return pids;
}

// Frame intervals while the page turns, measured inside the page.
const FRAME_PROBE = `
  window.__frames = [];
  (function tick(last) {
    requestAnimationFrame((now) => { if (last) window.__frames.push(now - last); tick(now); });
  })(0);
`;

async function measure(folder, pages) {
  const first = [];
  const firstCover = [];
  for (let run = 0; run < RUNS; run++) {
    const browser = await launch();
    for (const [query, into] of [['?page=' + Math.floor(pages / 2), first], ['?page=1', firstCover]]) {
      const { page } = await openBook(browser.context, folder, query);
      into.push(await page.evaluate(() => performance.getEntriesByName('pagora-first-page')[0].startTime));
      await page.close();
    }
    await browser.close();
  }

  const browser = await launch();
  const book = await openBook(browser.context, folder, '?page=1');
  const { page } = book;
  const roots = browserPids(browser.profile);
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'JSHeapUsedSize').value / 1048576;
  };
  await page.waitForTimeout(300);
  const pssOpen = treePssMiB(roots);
  const heapOpen = await heap();

  // Every press must turn a page, or the figures per turn would be diluted.
  const turns = Math.min(TURNS, Math.floor(pages / 2));
  await page.evaluate(FRAME_PROBE);
  const cpu0 = treeCpuMs(roots);
  const t0 = Date.now();
  for (let i = 0; i < turns; i++) {
    await page.keyboard.press('ArrowRight');
    await shownPages(page);
  }
  const turnSeconds = (Date.now() - t0) / 1000;
  const cpu1 = treeCpuMs(roots);
  const cpuPerTurn = (type) => ((cpu1[type] || 0) - (cpu0[type] || 0)) / turns;
  const frames = await page.evaluate(() => window.__frames);
  await page.waitForTimeout(300);
  const pssTurned = treePssMiB(roots);
  const heapTurned = await heap();
  // Most of what grows while turning is chromium's cache of decoded images,
  // which it gives back under memory pressure; this shows what stays.
  await cdp.send('Memory.simulatePressureNotification', { level: 'critical' });
  await page.waitForTimeout(1000);
  const pssPressed = treePssMiB(roots);
  const imagesInPage = await page.evaluate(() => document.querySelectorAll('img').length);
  const loaded = new Set(book.requests.filter((u) => /\/Images\/\d+\./.test(u))).size;
  await browser.close();

  return {
    pages,
    firstMid: median(first),
    firstCover: median(firstCover),
    turns,
    turnMs: (turnSeconds * 1000) / turns,
    rendererCpu: cpuPerTurn('renderer'),
    gpuCpu: cpuPerTurn('gpu-process'),
    frameMedian: median(frames),
    frameP95: [...frames].sort((a, b) => a - b)[Math.floor(frames.length * 0.95)] || 0,
    longFrames: frames.filter((f) => f > 50).length,
    frames: frames.length,
    pssOpen,
    pssTurned,
    pssPressed,
    heapOpen,
    heapTurned,
    imagesInPage,
    loaded,
  };
}

(async () => {
  fs.mkdirSync(CACHE, { recursive: true });
  const results = [];
  for (const pages of BOOKS) {
    const folder = path.join(CACHE, `book-${pages}-${SIZE}`);
    if (!fs.existsSync(path.join(folder, 'setting.js'))) {
      process.stderr.write(`making a ${pages}-page book of ${SIZE} pages in ${folder}\n`);
      fs.rmSync(folder, { recursive: true, force: true });
      makeBook(folder, { pages, size: SIZE });
    } else {
      // Refresh the viewer itself so the figures are of the current code.
      for (const name of ['book.html', 'book.js', 'book.css']) {
        fs.copyFileSync(path.join(__dirname, '..', 'viewer', 'web', name), path.join(folder, name));
      }
    }
    results.push(await measure(folder, pages));
  }
  const f = (v, d = 1) => v.toFixed(d).padStart(8);
  console.log(`browser viewer, ${SIZE} JPEG pages, headless chromium, median of ${RUNS} runs`);
  console.log('pages | first page (mid / cover) ms | turn ms (CPU ms renderer + compositor) | frame ms median / p95 | frames > 50 ms | PSS MiB open / after turns / after memory pressure | JS heap MiB open / after | <img> | images loaded');
  for (const r of results) {
    console.log(
      `${String(r.pages).padStart(5)} | ${f(r.firstMid)} / ${f(r.firstCover)}    | ${f(r.turnMs, 0)} (${r.rendererCpu.toFixed(0)} + ${r.gpuCpu.toFixed(0)}) | ${f(r.frameMedian)} / ${f(r.frameP95)} | ${String(r.longFrames).padStart(4)} of ${r.frames} | ${f(r.pssOpen)} / ${f(r.pssTurned)} / ${f(r.pssPressed)} | ${f(r.heapOpen, 2)} / ${f(r.heapTurned, 2)} | ${String(r.imagesInPage).padStart(5)} | ${r.loaded} after ${r.turns} turns`
    );
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
