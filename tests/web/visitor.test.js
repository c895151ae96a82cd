// The page as its visitors meet it: a phone, a file that comes late, the sentences of its stop
// screens, and packs of one's own by address and dropped on the page, hostile ones included.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawn } = require('node:child_process');
const { after, before, describe, test } = require('node:test');

const h = require('./harness.js');
const { compareCanvasWithPng } = require('./compare.js');

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(h.siteDir, 'show.wasm')), `no page built in ${h.siteDir}`);
  server = await h.serve();
  browser = await h.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

async function fatalScreen(page) {
  assert.equal(await h.waitForState(page, 'fatal', 'still', 'ended'), 'fatal');
  return page.evaluate(() => ({
    sentence: window.showPage.fatalSentence,
    line: window.showPage.fatalLine,
    detail: window.showPage.fatalDetail,
  }));
}

// show-capture --at `at` on `pack` (a folder holding the pack's files): the PNG's path.
function capture(pack, at, size = '320x180') {
  const run = h.runCapture(['--at', String(at), '--size', size, '--out', 'still.png'], pack);
  assert.equal(run.status, 0, run.stderr);
  return path.join(run.dir, 'still.png');
}

async function assertCanvasIs(page, png, what) {
  const result = await compareCanvasWithPng(page, png, 8);
  assert.equal(result.sizeMismatch, undefined, result.sizeMismatch);
  assert.ok(result.over <= 0.005 * result.width * result.height,
            `${result.over} pixels differ (worst ${result.worst}): ${what}`);
}

// The canvas against show-capture --at `at` on `pack`.
async function assertFrameIsCapture(page, pack, at) {
  await assertCanvasIs(page, capture(pack, at), `at ${at} ms`);
}

describe('a phone', () => {
  test('taps to start, skips a scene and ends with the controls a tap shows; held upright it hints to turn', async () => {
    const context = await browser.newContext({ viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
    try {
      const page = await context.newPage();
      await page.goto(`${server.url}?step=20`);
      assert.equal(await h.waitForState(page, 'ready', 'fatal'), 'ready');
      assert.equal(await page.locator('#screen-text').innerText(), 'tap to start');
      assert.ok(await page.locator('#turn-hint').isVisible(), 'the hint to turn the phone');
      await page.touchscreen.tap(180, 600);
      assert.equal(await h.waitForState(page, 'playing'), 'playing');
      await h.waitForScene(page, 0);
      assert.equal(await page.locator('#controls').isVisible(), false, 'no controls until a tap');

      await page.touchscreen.tap(180, 300);
      const next = page.getByRole('button', { name: 'Next scene' });
      assert.ok(await next.isVisible());
      await next.tap();
      const skipped = await h.waitForScene(page, 1);
      assert.ok(skipped.clockMs < 7180, `scene 1 at ${skipped.clockMs} ms: skipped, not reached`);
      // The press went through the show's own count of Enter and Space messages: one more press
      // skips again, on its key-up.
      await page.getByRole('button', { name: 'Next scene' }).tap();
      assert.equal((await h.waitForScene(page, 2)).scene, 2);

      await page.getByRole('button', { name: 'End' }).tap();
      assert.equal(await h.waitForState(page, 'ended'), 'ended');
      assert.equal(await page.locator('#screen-text').innerText(), 'tap to play again');
    } finally {
      await context.close();
    }
  });

  test('a mouse and keys are asked to click or press a key, and see no hint to turn', async () => {
    const page = await h.openPage(browser, `${server.url}?step=20`, { width: 360, height: 740 });
    try {
      assert.equal(await h.waitForState(page, 'ready'), 'ready');
      assert.equal(await page.locator('#screen-text').innerText(), 'click or press a key');
      assert.equal(await page.locator('#turn-hint').isVisible(), false);
    } finally {
      await page.close();
    }
  });
});

describe('the page starts before the whole pack is in', () => {
  test('the prompt needs only the first scene; a late picture holds its scene\'s first frame, which is then the capture\'s', async () => {
    // Scene 1's picture does not come until released. With 20 ms a frame, scene 0's last frame
    // is the one at 7180 ms and scene 1's first the one at 7200.
    const late = 'data/logo2.tga.gz';
    const holdServer = await h.serve(undefined, undefined, { hold: { [late]: 0 } });
    const png = capture(path.join(h.siteDir, 'data'), 7200);
    try {
      const page = await h.openPage(browser, `${holdServer.url}?step=20&size=320x180`);
      try {
        assert.equal(await h.waitForState(page, 'ready', 'fatal'), 'ready');
        await page.mouse.click(10, 10);
        await page.waitForFunction(() => window.showPage.waitingFor === 'data/logo2.tga');
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
        assert.deepEqual(await h.playedFrame(page), { scene: 0, clockMs: 7180 }, 'scene 0 plays to its end, then waits');
        assert.equal(await page.locator('#waiting-text').innerText(), 'waiting for data/logo2.tga');
        await page.evaluate(() => {
          const played = Module.page.playing;
          Module.page.playing = (scene, clockMs) => {
            if (scene === 1 && window.firstOfScene1 === undefined) window.firstOfScene1 = clockMs;
            played(scene, clockMs);
          };
        });

        holdServer.release(late);
        await page.waitForFunction(() => window.firstOfScene1 !== undefined);
        assert.equal(await page.evaluate(() => window.firstOfScene1), 7200, 'the held frame keeps its clock');
        await assertCanvasIs(page, png, 'scene 1 once its picture is in');
        assert.equal(await page.locator('#waiting').isVisible(), false);
        assert.ok(await page.evaluate(() => window.showPage.heldMs) >= 500);
      } finally {
        await page.close();
      }
    } finally {
      await holdServer.close();
    }
  });

  test('the title changes with the scene, and with the clock at most once a second', async () => {
    const page = await h.openPage(browser, `${server.url}?step=20&size=320x180`);
    try {
      assert.equal(await h.waitForState(page, 'ready'), 'ready');
      // Every write of the title, when it is made.
      await page.evaluate(() => {
        window.titles = [];
        const title = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
        Object.defineProperty(document, 'title', {
          get() { return title.get.call(this); },
          set(value) {
            window.titles.push({ title: value, at: performance.now() });
            title.set.call(this, value);
          },
        });
      });
      await page.mouse.click(10, 10);
      await h.waitForScene(page, 2);
      const titles = await page.evaluate(() => window.titles);
      const scenes = titles.map((t) => {
        assert.match(t.title, /^scene \d+ /, JSON.stringify(titles));
        return Number(/^scene (\d+) /.exec(t.title)[1]);
      });
      assert.deepEqual([...new Set(scenes)], [0, 1, 2], JSON.stringify(titles));
      // The write is timed here, a little after the page read its clock, and a pause between the
      // two (a garbage collection, say) moves one write and not the other: hence the 50 ms. A
      // title written every frame is 17 ms apart.
      for (let i = 1; i < titles.length; i++) {
        if (scenes[i] === scenes[i - 1]) assert.ok(titles[i].at - titles[i - 1].at >= 950, JSON.stringify(titles));
      }
    } finally {
      await page.close();
    }
  });
});

describe('stop screens open with a sentence for the visitor', () => {
  test('a bad picture that comes after the prompt stops the page with the show\'s line and the file', async () => {
    const bad = 'data/logo2.tga';
    const pack = h.packWithout(bad);
    h.spoil(pack, bad, 'not a picture\n');
    const desktop = h.runShow(pack);
    const desktopLine = desktop.stderr.trim().split('\n').pop();
    assert.match(desktopLine, /^Assertion failed: false && "TGA file be type 2 or type 10: Invalid Image", file src\/textures\/TGALoader\.cpp, line \d+$/);
    const holdServer = await h.serve(pack, h.siteDir, { hold: { [bad]: 0 } });
    try {
      const page = await h.openPage(browser, `${holdServer.url}?step=20&size=320x180`);
      assert.equal(await h.waitForState(page, 'ready', 'fatal'), 'ready');
      await page.mouse.click(10, 10);
      await h.waitForScene(page, 0);
      holdServer.release(bad);
      const stop = await fatalScreen(page);
      assert.equal(stop.line, desktopLine);
      assert.equal(stop.detail, 'data/logo2.tga: arrived, but the show cannot read it as a picture');
      assert.match(stop.sentence, /^The site's pack has a bad picture/);
      await page.close();
    } finally {
      await holdServer.close();
      fs.rmSync(pack, { recursive: true, force: true });
    }
  });

  for (const missing of ['show.js', 'show.wasm']) {
    test(`a site without ${missing} names it`, async () => {
      const bare = await h.serve(undefined, undefined, { status: { [missing]: 404 } });
      try {
        const page = await h.openPage(browser, bare.url);
        const stop = await fatalScreen(page);
        assert.match(stop.sentence, new RegExp(`^This site is missing part of the page's program \\(${missing.replace('.', '\\.')}`));
        assert.equal(stop.detail, `${missing}: 404 not found`);
        await page.close();
      } finally {
        await bare.close();
      }
    });
  }

  test('opened from disk, the page says at once that it must be served, and how', async () => {
    const page = await browser.newPage();
    try {
      await page.goto(`file://${path.join(h.siteDir, 'index.html')}`);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'fatal');
      const text = await page.locator('#fatal').innerText();
      assert.match(text, /^This page must be served over http/);
      assert.match(text, /python3 -m http\.server 8000/);
    } finally {
      await page.close();
    }
  });
});

// Packs: a pack whose scene 0 picture is the default pack's logo, so that its frame is its own.
function makePack() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'show-web-own-'));
  const data = path.join(dir, 'mypack', 'data');
  fs.mkdirSync(data, { recursive: true });
  for (const name of fs.readdirSync(path.join(h.siteDir, 'data'))) {
    if (name.endsWith('.gz')) continue;
    fs.copyFileSync(path.join(h.siteDir, 'data', name), path.join(data, name));
  }
  fs.copyFileSync(path.join(data, 'logo2.tga'), path.join(data, 'zvq.tga'));
  return { dir, top: path.join(dir, 'mypack'), data };
}

// Zips of `pack` as people make them: Info-ZIP's zip and Python's zipfile, stored and deflated,
// of a folder that holds data/, of data/ itself, and of data/'s contents.
function zipPack(pack, tool, deflated, layout) {
  const out = path.join(pack.dir, `${tool}-${deflated ? 'deflated' : 'stored'}-${layout}.zip`);
  const from = { folder: pack.dir, data: pack.top, contents: pack.data }[layout];
  const what = { folder: 'mypack', data: 'data', contents: '.' }[layout];
  if (tool === 'infozip') {
    execFileSync('zip', ['-q', '-r', deflated ? '-6' : '-0', out, what], { cwd: from });
  } else {
    execFileSync('python3', ['-c', `
import os, sys, zipfile
out, top, what, method = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
with zipfile.ZipFile(out, 'w', method) as z:
    for folder, _, files in os.walk(os.path.join(top, what)):
        for name in sorted(files):
            full = os.path.join(folder, name)
            z.write(full, os.path.relpath(full, top))
`, out, from, what, String(deflated ? 8 : 0)]);
  }
  return out;
}

describe('a pack of one\'s own', () => {
  let pack;
  let packServer;
  before(async () => {
    pack = makePack();
    packServer = await h.serve(pack.dir, pack.dir, { cors: true });
  });
  after(async () => {
    if (packServer) await packServer.close();
    if (pack) fs.rmSync(pack.dir, { recursive: true, force: true });
  });

  const zips = [
    { tool: 'infozip', deflated: false, layout: 'data' },
    { tool: 'infozip', deflated: true, layout: 'folder' },
    { tool: 'python', deflated: false, layout: 'folder' },
    { tool: 'python', deflated: true, layout: 'contents' },
  ];
  for (const z of zips) {
    test(`by address: a zip by ${z.tool}, ${z.deflated ? 'deflated' : 'stored'}, of ${z.layout === 'contents' ? 'data/\'s contents' : z.layout === 'data' ? 'data/' : 'a folder holding data/'}`, async () => {
      const zip = zipPack(pack, z.tool, z.deflated, z.layout);
      const siteRequests = () => server.requests('data/zvq.tga.gz') + server.requests('data/zvq.tga');
      const before = siteRequests();
      const page = await h.openPage(browser, `${server.url}?at=1000&size=320x180&pack=${encodeURIComponent(packServer.url + path.basename(zip))}`);
      try {
        assert.equal(await h.waitForState(page, 'still', 'fatal'), 'still',
                     await page.evaluate(() => window.showPage.fatalDetail));
        await assertFrameIsCapture(page, pack.data, 1000);
        assert.equal(siteRequests(), before, 'nothing of the site\'s pack');
      } finally {
        await page.close();
      }
    });
  }

  test('by address: a folder whose data/ the page fetches', async () => {
    for (const at of [1000, 125000]) {
      const page = await h.openPage(browser, `${server.url}?at=${at}&size=320x180&pack=${encodeURIComponent(`${packServer.url}mypack/`)}`);
      try {
        assert.equal(await h.waitForState(page, 'still', 'fatal'), 'still');
        await assertFrameIsCapture(page, pack.data, at);
      } finally {
        await page.close();
      }
    }
  });

  test('dropped on the page, and chosen with "Play your own pack"', async () => {
    const zip = zipPack(pack, 'infozip', true, 'folder');
    const png = capture(pack.data, 1000);
    // Dropped on a still; chosen on the start screen, whose button it is.
    for (const how of ['drop', 'choose']) {
      const query = how === 'drop' ? '?at=1000&size=320x180' : '?step=20&size=320x180';
      const page = await h.openPage(browser, server.url + query);
      try {
        assert.equal(await h.waitForState(page, 'still', 'ready'), how === 'drop' ? 'still' : 'ready');
        const reloaded = page.waitForNavigation();
        if (how === 'drop') {
          const dataTransfer = await page.evaluateHandle(async (url) => {
            const blob = await (await fetch(url)).blob();
            const transfer = new DataTransfer();
            transfer.items.add(new File([blob], 'mypack.zip', { type: 'application/zip' }));
            return transfer;
          }, packServer.url + path.basename(zip));
          await page.dispatchEvent('body', 'drop', { dataTransfer });
        } else {
          const chooser = page.waitForEvent('filechooser');
          await page.getByRole('button', { name: 'Play your own pack' }).click();
          await (await chooser).setFiles(zip);
        }
        await reloaded;
        assert.match(page.url(), /pack=dropped/);
        const state = await h.waitForState(page, 'still', 'ready', 'fatal');
        assert.notEqual(state, 'fatal', await page.evaluate(() => window.showPage.fatalDetail));
        if (state === 'ready') {
          await page.mouse.click(10, 10);
          await h.waitForScene(page, 0);
        }
        await assertCanvasIs(page, png, `the ${how === 'drop' ? 'dropped' : 'chosen'} pack's scene 0`);
      } finally {
        await page.close();
      }
    }
  });
});

// A pack that is out to harm: each stops the page with a sentence, and the tab stays usable.
describe('a hostile pack is refused', () => {
  let dir;
  let packServer;
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'show-web-hostile-'));
    packServer = await h.serve(dir, dir, { cors: true });
  });
  after(async () => {
    if (packServer) await packServer.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  // Python writes each zip: the default pack but for one entry. `entry` is Python that writes
  // data/zvq.tga into the ZipFile z; `patch` edits the zip's bytes b afterwards.
  function hostileZip(name, entry, patch = '') {
    const out = path.join(dir, name);
    execFileSync('python3', ['-c', `
import os, struct, sys, zipfile
out, data = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(data)):
        if name.endswith('.gz') or name == 'zvq.tga':
            continue
        z.write(os.path.join(data, name), 'data/' + name)
${entry}
b = bytearray(open(out, 'rb').read())
${patch}
open(out, 'wb').write(b)
`, out, path.join(h.siteDir, 'data')]);
    return name;
  }

  const cases = [
    {
      name: 'a zip bomb: an entry of 300 MiB of zeros',
      zip: () => hostileZip('bomb.zip', `
    with z.open('data/zvq.tga', 'w') as f:
        block = bytes(1 << 20)
        for _ in range(300):
            f.write(block)`),
      detail: /^data\/zvq\.tga: in bomb\.zip is 300 MiB, more than the page takes of one file \(256 MiB\)$/,
    },
    {
      name: 'an entry that unpacks past the size it states',
      // The stated size (in the local header and the directory) says 1000 bytes of 1 MiB.
      zip: () => hostileZip('liar.zip', `
    z.writestr('data/zvq.tga', bytes(1 << 20))`, `
info = zipfile.ZipFile(out).getinfo('data/zvq.tga')
struct.pack_into('<I', b, info.header_offset + 22, 1000)
at = struct.unpack_from('<I', b, b.rfind(b'PK\\x05\\x06') + 16)[0]
while b[at:at + 4] == b'PK\\x01\\x02':
    n, m, k = struct.unpack_from('<HHH', b, at + 28)
    if b[at + 46:at + 46 + n] == b'data/zvq.tga':
        struct.pack_into('<I', b, at + 24, 1000)
    at += 46 + n + m + k`),
      detail: /^data\/zvq\.tga: in liar\.zip unpacks past the 1000 bytes its entry states$/,
    },
    {
      name: 'a picture that says it is 65535 x 65535',
      zip: () => hostileZip('huge.zip', `
    z.writestr('data/zvq.tga', bytes([0, 0, 2] + [0] * 9) + struct.pack('<HHBB', 65535, 65535, 32, 0) + bytes(64))`),
      line: /^Assertion failed: false && "Could not allocate memory for image", file src\/textures\/TGALoader\.cpp, line \d+$/,
      detail: /^data\/zvq\.tga: arrived, but the show cannot read it as a picture$/,
    },
    {
      name: 'a picture larger than a page can hold',
      zip: () => hostileZip('large.zip', `
    z.writestr('data/zvq.tga', bytes([0, 0, 2] + [0] * 9) + struct.pack('<HHBB', 9000, 9000, 32, 0) + bytes(64))`),
      detail: /^data\/zvq\.tga: a picture of 9000 x 9000, larger than this page can hold \(256 MiB of pixels\)$/,
    },
    {
      name: 'a file that is not a zip',
      zip: () => {
        fs.writeFileSync(path.join(dir, 'notes.zip'), 'not a zip\n');
        return 'notes.zip';
      },
      detail: /^data\/zvq\.tga: notes\.zip is not a zip file$/,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const zip = c.zip();
      const page = await h.openPage(browser, `${server.url}?step=20&size=320x180&pack=${encodeURIComponent(packServer.url + zip)}`);
      try {
        const stop = await fatalScreen(page);
        assert.match(stop.detail, c.detail);
        if (c.line) assert.match(stop.line, c.line);
        assert.ok(stop.sentence.length > 20 && /pack/.test(stop.sentence), stop.sentence);
        // The tab still answers, and has not swallowed the bomb.
        const heap = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : 0));
        assert.ok(heap < 200 * 1024 * 1024, `${heap} bytes of script heap`);
      } finally {
        await page.close();
      }
    });
  }
});

describe('a gzip copy that is not its picture any more', () => {
  // The picture of scene 0 replaced by another one after its copy was made: an older copy, or a
  // copy that unpacks to another size, gives way to the picture that is there.
  const cases = [
    { name: 'older than its picture', from: 'logo2.tga', age: -60 },
    { name: 'of another size unpacked', from: 'newslogo.tga', age: +60 },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const pack = h.packWithout('data/zvq.tga');
      const copy = path.join(pack, 'zvq.tga.gz');
      fs.copyFileSync(path.join(h.siteDir, 'data', 'zvq.tga.gz'), copy);
      fs.copyFileSync(path.join(h.siteDir, 'data', c.from), path.join(pack, 'zvq.tga'));
      const now = Date.now() / 1000;
      fs.utimesSync(path.join(pack, 'zvq.tga'), now, now);
      fs.utimesSync(copy, now + c.age, now + c.age);
      const packServer = await h.serve(pack);
      try {
        const page = await h.openPage(browser, `${packServer.url}?at=1000&size=320x180`);
        assert.equal(await h.waitForState(page, 'still', 'fatal'), 'still');
        await assertFrameIsCapture(page, pack, 1000);
        assert.equal(packServer.requests('data/zvq.tga'), 1, 'the picture itself');
        assert.ok(page.lines.some((l) => /^data\/zvq\.tga\.gz is not the picture beside it/.test(l.text)));
        await page.close();

        // scripts/web serve says so before it serves.
        const site = fs.mkdtempSync(path.join(os.tmpdir(), 'show-web-site-'));
        fs.copyFileSync(path.join(h.siteDir, 'index.html'), path.join(site, 'index.html'));
        fs.symlinkSync(pack, path.join(site, 'data'));
        const serve = spawn(path.join(__dirname, '..', '..', 'scripts', 'web'), ['serve', '0'],
                            { env: { ...process.env, SHOW_WEB_DIR: site } });
        let said = '';
        serve.stderr.on('data', (chunk) => { said += chunk; });
        serve.stdout.on('data', (chunk) => { said += chunk; });
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, 10_000);
          serve.stdout.on('data', () => { if (/Serving/.test(said)) { clearTimeout(timer); resolve(); } });
        });
        serve.kill();
        fs.rmSync(site, { recursive: true, force: true });
        assert.match(said, /Warning: data\/zvq\.tga\.gz is not the picture beside it/);
      } finally {
        await packServer.close();
        fs.rmSync(pack, { recursive: true, force: true });
      }
    });
  }
});
