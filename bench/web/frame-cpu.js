// The page's CPU per frame while the show plays: the processor time of Chromium's renderer and
// GPU processes (DevTools' SystemInfo.getProcessInfo) over `--seconds` of play, divided by the
// animation frames the page drew meanwhile. The page as it was writes its title on every frame;
// the page as it is, when the scene changes and at most once a second otherwise.
//
//   node bench/web/frame-cpu.js [--before DIR] [--after DIR] [--seconds N] [--runs N]
//
// Each page is served from a local server, its canvas 640x360, the first scenes played (cheap to
// draw, so that what the page does beside drawing shows); each figure is the median of the runs.
'use strict';

const path = require('node:path');
const h = require('../../tests/web/harness.js');

function parseArguments(argv) {
  const options = { after: h.siteDir, before: null, seconds: 10, runs: 3 };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--after') options.after = path.resolve(value);
    else if (name === '--before') options.before = path.resolve(value);
    else if (name === '--seconds' && Number(value) > 0) options.seconds = Number(value);
    else if (name === '--runs' && Number(value) >= 1) options.runs = Number(value);
    else throw new Error(`unknown option ${name} (--before DIR, --after DIR, --seconds N, --runs N)`);
  }
  return options;
}

// Seconds of processor time by process type ('renderer', 'GPU', ...), summed.
async function cpuByType(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const sums = {};
  for (const p of processInfo) sums[p.type] = (sums[p.type] || 0) + p.cpuTime;
  return sums;
}

async function measure(browser, site, seconds) {
  const server = await h.serve(path.join(site, 'data'), site);
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.benchFrames = 0;
      const count = () => {
        window.benchFrames++;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
    });
    await page.goto(`${server.url}?size=640x360`);
    await page.waitForFunction(() => document.body.dataset.state === 'ready', null, { timeout: 60_000 });
    await page.mouse.click(10, 10);
    await page.waitForFunction(() => document.body.dataset.state === 'playing');
    const cdp = await browser.newBrowserCDPSession();
    const cpu0 = await cpuByType(cdp);
    const frames0 = await page.evaluate(() => window.benchFrames);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const cpu1 = await cpuByType(cdp);
    const frames1 = await page.evaluate(() => window.benchFrames);
    await cdp.detach();
    const frames = frames1 - frames0;
    const perFrame = (type) => ((cpu1[type] || 0) - (cpu0[type] || 0)) * 1000 / frames;
    return { frames, renderer: perFrame('renderer'), gpu: perFrame('GPU') };
  } finally {
    await context.close();
    await server.close();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const pages = [];
  if (options.before) pages.push(['before', options.before]);
  pages.push(['after', options.after]);
  const browser = await h.launchBrowser();
  const rows = [];
  try {
    for (const [name, site] of pages) {
      const runs = [];
      for (let run = 0; run < options.runs; run++) runs.push(await measure(browser, site, options.seconds));
      const renderer = median(runs.map((r) => r.renderer));
      const gpu = median(runs.map((r) => r.gpu));
      rows.push([name, String(median(runs.map((r) => r.frames))), renderer.toFixed(2), gpu.toFixed(2),
                 (renderer + gpu).toFixed(2)]);
    }
  } finally {
    await browser.close();
  }
  console.log(`CPU per frame while the show plays, ${options.seconds} s of play at 640x360 ` +
              `(headless Chromium, SwiftShader); median of ${options.runs} run(s), ms of CPU a frame`);
  const header = ['page', 'frames', 'renderer', 'GPU', 'both'];
  const table = [header, ...rows];
  const widths = header.map((_, i) => Math.max(...table.map((row) => row[i].length)));
  for (const row of table) console.log(row.map((cell, i) => cell.padEnd(widths[i])).join('  ').trimEnd());
}

main().catch((error) => {
  console.error(`frame-cpu: ${error.message}`);
  process.exit(1);
});
