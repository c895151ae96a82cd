// What the page's tests share: a static server on 127.0.0.1 for the built page (and a pack of
// their choosing in place of its data/), Debian's headless Chromium driven by playwright-core, and
// helpers that wait on the page's own state.
//
// Environment: SHOW_WEB_DIR (the built page, build-web/), SHOW_WEB_PROBE_DIR (the sound layer's
// test page), SHOW_BINARY and SHOW_CAPTURE (the desktop
// show and show-capture, whose frames and lines the page must match), CHROMIUM (/usr/bin/chromium
// unless given).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const siteDir = process.env.SHOW_WEB_DIR || path.join(root, 'build-web');
const captureBinary =
  process.env.SHOW_CAPTURE || path.join(root, 'build', 'tools', 'capture', 'show-capture');
const showBinary = process.env.SHOW_BINARY || path.join(root, 'build', 'src', 'show', 'show');
const chromiumBinary = process.env.CHROMIUM || '/usr/bin/chromium';
// The sound layer's test page, built by scripts/web beside the show's.
const probeDir =
  process.env.SHOW_WEB_PROBE_DIR || path.join(root, 'build', 'emscripten', 'sound-probe');

// Every wait on the browser is bounded; nothing here may hang the test run.
const LaunchTimeoutMs = 60_000;
const WaitTimeoutMs = 60_000;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.mp4': 'video/mp4',
};

// Types a compressing server compresses on the way; it leaves alone what is compressed already.
const compressible = new Set(['.html', '.js', '.wasm', '.tga', '.wav']);

// Serves `site` (the built page unless given) at / and `dataDir` (the built page's data/ unless
// given) at /data/, as a plain static server does: whole files with their length, no ranges.
// Options make it another kind of server, or a bad day on the way:
//   compress: true        gzip on the way (Content-Encoding, no length) for `compressible` types
//   encodeCopies: true    x.gz files sent with Content-Encoding: gzip, as some servers do
//   ranges: true          a request for part of a file (Range: bytes=a-b) gets that part
//   dropFirst: [path...]  the first request for each path loses its connection after the first
//                         bytes of the file
//   status: {path: n}     each request for path is answered with status n
//   hold: {path: bytes}   the first request for path gets `bytes` of it, and the rest once
//                         release(path) is called
//   cors: true            every answer lets pages of other sites read it
// Every answer carries the file's Last-Modified.
// Resolves to { url, close, requests(path) (how many GETs came), heads(path), bytesSent(),
// release(path) }.
function serve(dataDir = path.join(siteDir, 'data'), site = siteDir, options = {}) {
  const counts = new Map();
  const heads = new Map();
  const sockets = new Set();
  const held = new Map();
  let closedBytes = 0;
  const zipped = new Map();
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const relative = path.normalize(urlPath).replace(/^(\.\.[/\\])+/, '');
    const name = relative.replace(/^\//, '');
    // A HEAD (the page asks one beside a gzip copy, to see that it is still the picture) is
    // counted apart from the requests for the file's bytes.
    const counted = request.method === 'HEAD' ? heads : counts;
    counted.set(name, (counted.get(name) || 0) + 1);
    if (options.cors) response.setHeader('Access-Control-Allow-Origin', '*');
    if (options.status && options.status[name]) {
      response.writeHead(options.status[name]);
      response.end();
      return;
    }
    const file = relative.startsWith('/data/')
      ? path.join(dataDir, relative.slice('/data/'.length))
      : path.join(site, relative === '/' ? 'index.html' : relative);
    fs.readFile(file, (error, data) => {
      let body = data;
      let modified = null;
      try {
        modified = fs.statSync(file).mtime.toUTCString();
      } catch (gone) {
        error = error || gone; // removed since it was read: the test that served it is over
      }
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      const ext = path.extname(file);
      const headers = {
        'Content-Type': types[ext] || 'application/octet-stream',
        'Last-Modified': modified,
      };
      if (options.compress && compressible.has(ext)) {
        if (!zipped.has(file)) zipped.set(file, zlib.gzipSync(body, { level: 6 }));
        headers['Content-Encoding'] = 'gzip';
        response.writeHead(200, headers);
        response.end(zipped.get(file));
        return;
      }
      if (options.encodeCopies && ext === '.gz') headers['Content-Encoding'] = 'gzip';
      const range = options.ranges && /^bytes=(\d+)-(\d*)$/.exec(request.headers.range || '');
      let status = 200;
      if (range && Number(range[1]) < body.length) {
        const from = Number(range[1]);
        const to = range[2] ? Math.min(Number(range[2]), body.length - 1) : body.length - 1;
        headers['Content-Range'] = `bytes ${from}-${to}/${body.length}`;
        body = body.subarray(from, to + 1);
        status = 206;
      }
      headers['Content-Length'] = body.length;
      response.writeHead(status, headers);
      if ((options.dropFirst || []).includes(name) && request.method !== 'HEAD' && counts.get(name) === 1) {
        // Part of the file, then the connection is gone.
        response.write(body.subarray(0, Math.min(16384, body.length >> 1)), () => request.socket.destroy());
        return;
      }
      const holdAt =
        options.hold && request.method !== 'HEAD' && counts.get(name) === 1 ? options.hold[name] : undefined;
      if (holdAt === undefined) {
        response.end(body);
        return;
      }
      response.write(body.subarray(0, holdAt));
      held.set(name, () => response.end(body.subarray(holdAt)));
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        requests: (name) => counts.get(name) || 0,
        heads: (name) => heads.get(name) || 0,
        bytesSent: () => [...sockets].reduce((sum, s) => sum + s.bytesWritten, closedBytes),
        release: (name) => {
          const rest = held.get(name);
          held.delete(name);
          if (rest) rest();
        },
        close: () =>
          new Promise((done) => {
            for (const rest of held.values()) rest();
            held.clear();
            server.closeAllConnections();
            server.close(done);
          }),
      });
    });
  });
}

// SwiftShader stands in for a GPU; the autoplay policy lets the AudioContext run without a person
// at the speakers (there is no sound device: it plays into nothing).
async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumBinary,
    headless: true,
    timeout: LaunchTimeoutMs,
    args: [
      '--no-sandbox',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required',
      '--disable-dev-shm-usage',
    ],
  });
}

// A page with its console lines collected in `page.lines` (type and text), and every state its
// body went through in window.stateHistory. `init` runs in the page before its own scripts.
async function openPage(browser, url, viewport = { width: 400, height: 300 }, init = null) {
  const page = await browser.newPage({ viewport });
  page.setDefaultTimeout(WaitTimeoutMs);
  if (init) await page.addInitScript(init);
  await page.addInitScript(() => {
    window.stateHistory = [];
    document.addEventListener('DOMContentLoaded', () => {
      const record = () => {
        const state = document.body.dataset.state;
        if (window.stateHistory[window.stateHistory.length - 1] !== state) window.stateHistory.push(state);
      };
      record();
      new MutationObserver(record).observe(document.body, { attributeFilter: ['data-state'] });
    });
  });
  page.lines = [];
  page.on('console', (message) => page.lines.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => page.lines.push({ type: 'pageerror', text: String(error) }));
  await page.goto(url);
  return page;
}

async function waitForState(page, ...states) {
  await page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state), states);
  return page.evaluate(() => document.body.dataset.state);
}

// The scene and the clock of the frame the page played last, as it tells them (the title says
// them only once a second).
async function playedFrame(page) {
  return page.evaluate(() =>
    window.showPage.scene === null ? null : { scene: window.showPage.scene, clockMs: window.showPage.clockMs });
}

// Waits until the page has played a frame of `scene` or a later one; gives that frame's scene and
// clock, read as the wait ends (the page plays on meanwhile).
async function waitForScene(page, scene) {
  const frame = await page.waitForFunction(
    (wanted) =>
      window.showPage.scene !== null && window.showPage.scene >= wanted &&
      { scene: window.showPage.scene, clockMs: window.showPage.clockMs },
    scene,
  );
  return frame.jsonValue();
}

// A copy of the built page's pack (hard links, so it costs nothing) without the files named, nor
// their gzip copies; `copies: false` leaves every gzip copy out, as a pack of one's own would.
function packWithout(...missing) {
  let copies = true;
  if (missing.length && typeof missing[missing.length - 1] === 'object') copies = missing.pop().copies;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'show-web-pack-'));
  const source = path.join(siteDir, 'data');
  for (const name of fs.readdirSync(source)) {
    const original = `data/${name.replace(/\.gz$/, '')}`;
    if (!missing.includes(original) && (copies || !name.endsWith('.gz'))) {
      fs.linkSync(path.join(source, name), path.join(dir, name));
    }
  }
  return dir;
}

// Writes `text` over `file` of `pack` (a file of its own, not the hard link) and drops its gzip
// copy, so that the page reads what was written.
function spoil(pack, file, text) {
  const target = path.join(pack, path.basename(file));
  fs.rmSync(target, { force: true });
  fs.rmSync(`${target}.gz`, { force: true });
  fs.writeFileSync(target, text);
}

// Runs a desktop program (`binary` with `args`) in a folder holding `dataDir` as data/, under the
// headless drivers and a time limit. Returns { status, stdout, stderr, dir }.
function runDesktop(binary, args, dataDir) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'show-web-desktop-'));
  fs.symlinkSync(dataDir, path.join(dir, 'data'));
  try {
    const stdout = execFileSync('timeout', ['300', binary, ...args], {
      cwd: dir,
      env: {
        ...process.env,
        SDL_VIDEODRIVER: 'offscreen',
        SDL_AUDIODRIVER: 'dummy',
        LIBGL_ALWAYS_SOFTWARE: '1',
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    return { status: 0, stdout: String(stdout), stderr: '', dir };
  } catch (error) {
    return { status: error.status, stdout: String(error.stdout), stderr: String(error.stderr), dir };
  }
}

// show-capture with `args` on `dataDir` (the built page's pack unless given).
function runCapture(args, dataDir = path.join(siteDir, 'data')) {
  return runDesktop(captureBinary, args, dataDir);
}

// The desktop show on `dataDir`, in real time: only for packs that stop it early.
function runShow(dataDir) {
  return runDesktop(showBinary, [], dataDir);
}

module.exports = {
  siteDir,
  probeDir,
  captureBinary,
  serve,
  launchBrowser,
  openPage,
  waitForState,
  waitForScene,
  playedFrame,
  packWithout,
  spoil,
  runCapture,
  runShow,
};
