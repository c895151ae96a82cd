// A first visit to the page over a throttled line: headless Chromium with its cache off, the
// network held to 10 or 2 Mbit/s down and up with 40 ms of latency (DevTools' network emulation),
// the page and its pack from a local static server, plain (whole files with their length, no
// ranges, as most hosts send .tga) or compressing on the way (gzip for everything but the MP3
// and the .gz copies). For each page given it prints: the time from navigation to the prompt, the
// bytes sent over the line by then and in the whole visit (as the browser takes them in, DevTools'
// count, headers included), the longest the loading screen stood still before the prompt, how
// much of the music was decoded at the prompt, and, for the page as it is, the time its frames
// were held waiting for a file over the whole show, played from the prompt to its end (the page
// as it was fetched everything before its prompt: it holds no frame for a picture).
//
//   node bench/web/first-visit.js [--before DIR] [--after DIR] [--runs N] [--quick]
//
// --after is the built page (build-web/ unless given), --before another build of it to set beside
// (bench/web/run builds the page as it was); the page is also measured as a browser without
// WebCodecs gets it (over plain http from another machine). --quick leaves out the whole show
// (about three minutes a visit) and the 2 Mbit/s line. Each figure is the median of N runs (1
// unless given), each in a fresh browser context. Needs tests/web's npm install.
'use strict';

const path = require('node:path');
const h = require('../../tests/web/harness.js');

const LatencyMs = 40;
const ShowTimeoutMs = 240_000;
const PromptTimeoutMs = 120_000;

function parseArguments(argv) {
  const options = { after: h.siteDir, before: null, runs: 1, quick: false };
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] === '--quick') {
      options.quick = true;
      i -= 1;
      continue;
    }
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--after') options.after = path.resolve(value);
    else if (name === '--before') options.before = path.resolve(value);
    else if (name === '--runs' && Number(value) >= 1) options.runs = Number(value);
    else throw new Error(`unknown option ${name} (--before DIR, --after DIR, --runs N, --quick)`);
  }
  return options;
}

// One visit: resolves to { promptMs, receivedAtPrompt, receivedInAll, longestStillMs, music,
// heldMs (over the whole show where `wholeShow`, else null) }.
async function visit(browser, site, { compress, mbps, withoutWebCodecs, wholeShow }) {
  const server = await h.serve(path.join(site, 'data'), site, { compress });
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: LatencyMs,
      downloadThroughput: (mbps * 1e6) / 8,
      uploadThroughput: (mbps * 1e6) / 8,
    });
    // Bytes over the line as the browser takes them in (DevTools' count, headers included once
    // a request finishes), so that a figure at the prompt is what had come through by then: the
    // local server itself writes each file into its socket at once, throttled or not.
    const received = new Map();
    let finishedBytes = 0;
    cdp.on('Network.dataReceived', (e) => {
      received.set(e.requestId, (received.get(e.requestId) || 0) + e.encodedDataLength);
    });
    cdp.on('Network.loadingFinished', (e) => {
      finishedBytes += e.encodedDataLength;
      received.delete(e.requestId);
    });
    cdp.on('Network.loadingFailed', (e) => {
      finishedBytes += received.get(e.requestId) || 0;
      received.delete(e.requestId);
    });
    const receivedNow = () => [...received.values()].reduce((sum, n) => sum + n, finishedBytes);
    let receivedAtPrompt = null;
    await page.exposeFunction('benchPrompt', () => {
      receivedAtPrompt = receivedNow();
    });
    // As a page over plain http from another machine, where browsers give no WebCodecs.
    if (withoutWebCodecs) await page.addInitScript(() => { delete window.AudioDecoder; });
    // Every change of the loading screen (its text, its bar) and the moment of the prompt, on
    // the page's own clock, which starts at navigation.
    await page.addInitScript(() => {
      window.bench = { moves: [], promptMs: null };
      document.addEventListener('DOMContentLoaded', () => {
        const screen = document.getElementById('screen');
        new MutationObserver(() => {
          if (window.bench.promptMs === null) window.bench.moves.push(performance.now());
        }).observe(screen, { subtree: true, childList: true, characterData: true, attributes: true });
        new MutationObserver(() => {
          const state = document.body.dataset.state;
          if (window.bench.promptMs === null && (state === 'ready' || state === 'fatal')) {
            window.bench.promptMs = performance.now();
            window.bench.state = state;
            window.benchPrompt();
            // The music is the stream that start-up started.
            const sound = window.Module && Module.showSound;
            if (sound && typeof sound.sound === 'function' && sound.started.length) {
              window.bench.music = sound.sound(sound.started[0].file);
            } else if (sound) {
              window.bench.music = 'whole';
            }
          }
        }).observe(document.body, { attributeFilter: ['data-state'] });
      });
    });
    await page.goto(server.url, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.bench && window.bench.promptMs !== null, null, {
      timeout: PromptTimeoutMs,
      polling: 50,
    });
    const bench = await page.evaluate(() => window.bench);
    if (bench.state !== 'ready') {
      throw new Error(`the page stopped: ${await page.locator('#fatal').innerText()}`);
    }
    // The whole show from the prompt, for the time its frames waited for a file.
    let heldMs = null;
    if (wholeShow) {
      await page.mouse.click(10, 10);
      await page.waitForFunction(() => ['ended', 'fatal'].includes(document.body.dataset.state), null, {
        timeout: ShowTimeoutMs,
        polling: 500,
      });
      heldMs = await page.evaluate(() => (window.showPage && 'heldMs' in window.showPage ? window.showPage.heldMs : null));
    }
    // The rest of the visit (the music, the cues) until nothing has come for two seconds.
    let last = -1;
    for (let waited = 0; waited < 60_000 && receivedNow() !== last; waited += 2000) {
      last = receivedNow();
      await new Promise((resolve) => setTimeout(resolve, 2000));
    }
    let music = bench.music;
    if (music === 'whole') {
      const duration = await page.evaluate(
        () => Module.showSound.started.length ? Module.showSound.started[0].duration : null);
      music = { decodedSeconds: duration, duration, whole: true };
    }
    const moves = [0, ...bench.moves.filter((t) => t < bench.promptMs), bench.promptMs];
    let longestStillMs = 0;
    for (let i = 1; i < moves.length; i++) longestStillMs = Math.max(longestStillMs, moves[i] - moves[i - 1]);
    return { promptMs: bench.promptMs, receivedAtPrompt, receivedInAll: receivedNow(), longestStillMs, music, heldMs };
  } finally {
    await context.close();
    await server.close();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`;
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const pages = [];
  if (options.before) pages.push(['before', options.before]);
  pages.push(['after', options.after]);
  const browser = await h.launchBrowser();
  const rows = [];
  try {
    const scenarios = [];
    for (const mbps of options.quick ? [10] : [10, 2]) {
      for (const compress of [false, true]) {
        for (const [name, site] of pages) {
          scenarios.push({ mbps, compress, name, site, wholeShow: !options.quick && name === 'after' });
        }
        if (!compress) {
          scenarios.push({ mbps, compress, name: 'after, no WebCodecs', site: options.after,
                           withoutWebCodecs: true, wholeShow: !options.quick });
        }
      }
    }
    for (const scenario of scenarios) {
      const runs = [];
      for (let run = 0; run < options.runs; run++) runs.push(await visit(browser, scenario.site, scenario));
      const music = runs[0].music;
      const held = runs.map((r) => r.heldMs).filter((ms) => ms !== null);
      rows.push([
        `${scenario.mbps} Mbit/s`,
        scenario.compress ? 'compressing' : 'plain',
        scenario.name,
        seconds(median(runs.map((r) => r.promptMs))),
        megabytes(median(runs.map((r) => r.receivedAtPrompt))),
        megabytes(median(runs.map((r) => r.receivedInAll))),
        seconds(median(runs.map((r) => r.longestStillMs))),
        music && music.duration
          ? `${music.decodedSeconds.toFixed(1)} of ${music.duration.toFixed(1)} s${music.whole ? ' (whole)' : ''}`
          : '-',
        held.length ? seconds(median(held)) : '-',
      ]);
    }
  } finally {
    await browser.close();
  }
  const version = browser.version();
  console.log(`First visit, ${LatencyMs} ms latency, cache off ` +
              `(headless Chromium ${version}); median of ${options.runs} run(s)`);
  const header = ['line', 'server', 'page', 'prompt', 'sent by prompt', 'sent in all', 'bar still at most',
                  'music decoded at prompt', 'frames held'];
  const table = [header, ...rows];
  const widths = header.map((_, i) => Math.max(...table.map((row) => row[i].length)));
  for (const row of table) console.log(row.map((cell, i) => cell.padEnd(widths[i])).join('  ').trimEnd());
}

main().catch((error) => {
  console.error(`first-visit: ${error.message}`);
  process.exit(1);
});
