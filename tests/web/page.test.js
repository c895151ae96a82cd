// The show's page in headless Chromium: its frames against the desktop capture, its keys, its
// fatal reports against the desktop's, how it fetches, its shapes, its sound layer's record, and
// its end.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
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

// Opens the page in a test mode and starts it with a click, as a person would.
async function startPage(query, options = {}) {
  const url = `${(options.server || server).url}?${query}`;
  const page = await h.openPage(browser, url);
  assert.equal(await h.waitForState(page, 'ready', 'fatal'), 'ready');
  assert.match(await page.locator('#screen').innerText(), /click or press a key/);
  await page.mouse.click(10, 10);
  return page;
}

const sceneAndClock = h.playedFrame;
const waitForScene = h.waitForScene;

// Lets the page draw `count` more animation frames, so that what it was to do it has done.
async function animationFrames(page, count) {
  await page.evaluate(async (n) => {
    for (let i = 0; i < n; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
  }, count);
}

async function startedStreams(page) {
  return page.evaluate(() =>
    Module.showSound.started.map(({ file, clockMs, channel }) => ({ file, clockMs, channel })),
  );
}

describe('frames match show-capture --at at the same size', () => {
  const size = '320x180';
  // Channel differences up to `tolerance` are the two renderers' rounding. Sprites drawn far below
  // their pictures' size (the parade's formations, 640 of them) sample different texels at their
  // edges in each renderer, so that frame allows more pixels beyond it.
  const cases = [
    { at: 1000, scene: 0, maxOver: 0.005 },
    { at: 20000, scene: 3, maxOver: 0.005 }, // the parade before its formations
    { at: 45000, scene: 3, maxOver: 0.08 }, // both formations marching
    { at: 57500, scene: 4, maxOver: 0.005 }, // snow flicker: a counter of frames along the plan
    { at: 106600, scene: 12, maxOver: 0.005 }, // the white flash
    { at: 125000, scene: 14, maxOver: 0.005 }, // the composite in mode 1
    { at: 152000, scene: 18, maxOver: 0.005 }, // the composite in mode 3
    { at: 160000, scene: 19, maxOver: 0.005 },
  ];
  const tolerance = 8;
  for (const { at, scene, maxOver } of cases) {
    test(`at ${at} ms (scene ${scene})`, async () => {
      const capture = h.runCapture(['--at', String(at), '--size', size, '--out', 'still.png']);
      assert.equal(capture.status, 0, capture.stderr);
      const page = await h.openPage(browser, `${server.url}?at=${at}&size=${size}`);
      try {
        assert.equal(await h.waitForState(page, 'still', 'fatal'), 'still');
        assert.deepEqual(await sceneAndClock(page), { scene, clockMs: at });
        // The frames before it are advanced, not played: their cues are not started.
        assert.deepEqual(await startedStreams(page), [{ file: 'data/fast.mp3', clockMs: 0, channel: 0 }]);
        const result = await compareCanvasWithPng(page, path.join(capture.dir, 'still.png'), tolerance);
        assert.equal(result.sizeMismatch, undefined, result.sizeMismatch);
        const overFraction = result.over / (result.width * result.height);
        assert.ok(
          overFraction <= maxOver,
          `${result.over} pixels differ by more than ${tolerance} (worst ${result.worst}), ` +
            `first ${JSON.stringify(result.overAt)}`,
        );
      } finally {
        await page.close();
      }
    });
  }
});

describe('keys', () => {
  test('Enter skips a scene on its key-up; Space then prints the clock on the page', async () => {
    const page = await startPage('step=20&size=320x180');
    try {
      await waitForScene(page, 0);
      await page.keyboard.down('Enter');
      await animationFrames(page, 10);
      assert.equal((await sceneAndClock(page)).scene, 0, 'the first message only counts');
      await page.keyboard.up('Enter');
      const skipped = await waitForScene(page, 1);
      assert.equal(skipped.scene, 1);
      assert.ok(skipped.clockMs < 7180, `scene 1 shown at ${skipped.clockMs} ms, by the clock`);

      // The fourth counted message: Space's key-up prints the show clock, a multiple of the step.
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.showPage.lines.length > 0);
      const line = await page.evaluate(() => window.showPage.lines[0]);
      assert.match(line, /^\d+$/);
      assert.equal(Number(line) % 20, 0);
      assert.ok(Number(line) > skipped.clockMs);
      assert.equal(await page.locator('#line').innerText(), line);
      assert.ok(page.lines.some((l) => l.type === 'log' && l.text === line), 'the line on the console');
      assert.equal((await sceneAndClock(page)).scene, 1, 'Space skips nothing');
    } finally {
      await page.close();
    }
  });

  test('the key that starts the show is not a message to it', async () => {
    const page = await h.openPage(browser, `${server.url}?step=20&size=320x180`);
    try {
      assert.equal(await h.waitForState(page, 'ready'), 'ready');
      // A person's press: the key comes up once the show plays.
      await page.keyboard.down('Enter');
      await waitForScene(page, 0);
      await page.keyboard.up('Enter');
      // Had the starting Enter's key-up been counted, this key-down would be the second message.
      await page.keyboard.down('Space');
      await animationFrames(page, 10);
      assert.deepEqual(await page.evaluate(() => window.showPage.lines), []);
      await page.keyboard.up('Space');
      await page.waitForFunction(() => window.showPage.lines.length === 1);
      assert.equal((await sceneAndClock(page)).scene, 0);
    } finally {
      await page.close();
    }
  });
});

describe('sound', () => {
  test('the music starts at clock 0 and the cue of scene 2 on its first frame', async () => {
    // With 250 ms a frame, scene 2's first frame is the first past 12981 ms: 13000.
    const page = await startPage('step=250&size=320x180');
    try {
      await page.waitForFunction(() => Module.showSound.started.length >= 2);
      assert.deepEqual(await startedStreams(page), [
        { file: 'data/fast.mp3', clockMs: 0, channel: 0 },
        { file: 'data/intro.wav', clockMs: 13000, channel: 1 },
      ]);
      const audio = await page.evaluate(() => ({
        state: Module.showSound.context.state,
        time: Module.showSound.context.currentTime,
        started: Module.showSound.started.map((s) => ({ at: s.contextTime, duration: s.duration })),
      }));
      assert.equal(audio.state, 'running');
      // The music was started before the gesture on a held context, so it plays from its first
      // sample when the show starts; the cue starts later, over it, while the music still plays.
      assert.ok(audio.started[1].at > audio.started[0].at);
      assert.ok(audio.started[0].duration > 160, `music of ${audio.started[0].duration} s`);
      assert.ok(audio.time < audio.started[0].at + audio.started[0].duration);
    } finally {
      await page.close();
    }
  });
});

describe('the sound layer over Web Audio (its test page)', () => {
  let records;
  before(async () => {
    assert.ok(fs.existsSync(path.join(h.probeDir, 'sound-probe.wasm')), `no probe in ${h.probeDir}`);
    const pack = h.packWithout();
    fs.writeFileSync(path.join(pack, 'empty.wav'), '');
    fs.writeFileSync(path.join(pack, 'notes.wav'), "These are the show's notes, not a sound.\n");
    const probeServer = await h.serve(pack, h.probeDir);
    try {
      const page = await h.openPage(browser, probeServer.url);
      await page.waitForFunction(() => window.probeLines.includes('{"done":true}'));
      records = (await page.evaluate(() => window.probeLines)).map((line) => JSON.parse(line));
      await page.close();
    } finally {
      await probeServer.close();
      fs.rmSync(pack, { recursive: true, force: true });
    }
  });
  const record = (key, value) =>
    records.find((r) => key in r && (value === undefined || r[key] === value));

  test('the device opens once; a second init is refused with code 1', () => {
    assert.deepEqual(record('init'), { init: [1, 0], error: 1 });
  });

  test('a stream opens without blocking: opening until the browser has decoded it', () => {
    assert.deepEqual(record('open', 'data/intro.wav'), {
      open: 'data/intro.wav', state: -2, error: 0, frames: 0,
    });
    const settled = record('settled', 'data/intro.wav');
    assert.equal(settled.state, 0);
    assert.ok(settled.frames >= 1, 'ready only in a later frame');
    // Without FSOUND_NONBLOCKING a page cannot wait: no stream, "Error loading file".
    assert.deepEqual(record('blocking'), { blocking: false, error: 11 });
  });

  test('files that do not open fail with the desktop layer\'s codes', () => {
    const cases = [
      { file: 'data/nothing.wav', error: 9, atOnce: true }, // missing: "File not found"
      { file: 'data/empty.wav', error: 10 }, // "Unknown file format"
      { file: 'data/notes.wav', error: 10 },
    ];
    for (const { file, error, atOnce } of cases) {
      const outcome = atOnce ? record('open', file) : record('settled', file);
      assert.equal(outcome.state, -1, file);
      assert.equal(outcome.error, error, file);
    }
  });

  test('at most four streams play at once; then "Failed to allocate a new channel"', () => {
    assert.deepEqual(record('channels'), { channels: [0, 1, 2, 3, -1], error: 16 });
    assert.equal(record('started').started, 4);
  });

  test('a stream plays once, on a channel that exists, once it has opened', () => {
    assert.deepEqual(record('playAgain'), { playAgain: -1, error: 5 });
    assert.deepEqual(record('channel7'), { channel7: -1, error: 14 });
    assert.deepEqual(record('playFailed'), { playFailed: -1, error: 5 });
  });

  test('shutdown gives a fresh layer that keeps the decoded sounds', () => {
    assert.deepEqual(record('afterShutdown').afterShutdown, {
      init: 1, started: 0, state: 0, channel: 0,
    });
  });
});

describe('a file that cannot be had or read stops the page as soon as the page knows', () => {
  // Each pack misses or spoils one file (or its server fails on one); the desktop show (or, for a
  // cue, its capture past the cue's scene) on a pack without that file, or with it spoilt, gives
  // the show's line. The page gives a sentence for the visitor, that line, then one naming the
  // file and why: before it offers to start where the first scene needs the file, else as soon
  // as the file's turn comes, which may be after the prompt.
  const notATga = 'not a picture or a sound\n';
  const cases = [
    {
      name: 'a missing picture',
      missing: 'data/unicycles_background.tga',
      desktop: { stream: 'stderr' },
      expect: /^Assertion failed: false && "could not open texture file", file src\/textures\/TGALoader\.cpp, line \d+$/,
      detail: /^data\/unicycles_background\.tga: 404 not found$/,
      sentence: /^This site is missing a file the show needs/,
      mayFollowPrompt: true,
    },
    {
      name: 'a picture that is not a TGA file',
      spoilt: 'data/logo2.tga',
      desktop: { stream: 'stderr' },
      expect: /^Assertion failed: false && "TGA file be type 2 or type 10: Invalid Image", file src\/textures\/TGALoader\.cpp, line \d+$/,
      detail: /^data\/logo2\.tga: arrived, but the show cannot read it as a picture$/,
      sentence: /has a bad picture/,
      mayFollowPrompt: true,
    },
    {
      name: 'a picture the server fails on every try',
      missing: 'data/zvq.tga',
      server: { status: { 'data/zvq.tga.gz': 500 } },
      tries: { 'data/zvq.tga.gz': 3, 'data/zvq.tga': 0 },
      desktop: { stream: 'stderr' },
      expect: /^Assertion failed: false && "could not open texture file", file src\/textures\/TGALoader\.cpp, line \d+$/,
      detail: /^data\/zvq\.tga: 500 server error, 3 tries$/,
      sentence: /^The link dropped/,
    },
    {
      name: 'missing music',
      missing: 'data/fast.mp3',
      desktop: { stream: 'stdout' },
      expect: /^Error: File not found$/,
      detail: /^data\/fast\.mp3: 404 not found$/,
      sentence: /^This site is missing a file/,
    },
    {
      // show-capture refuses a pack without a cue before it starts, and the show meets the cue
      // only 58 s in: the desktop line for a missing sound is the one the show gives at start-up.
      name: 'a missing cue',
      missing: 'data/kest.wav',
      desktop: { missing: 'data/fast.mp3', stream: 'stdout' },
      expect: /^Error: File not found$/,
      detail: /^data\/kest\.wav: 404 not found$/,
      sentence: /^This site is missing a file/,
      mayFollowPrompt: true,
    },
    {
      // The show itself, not show-capture, which names a bad sound before its first frame
      // instead of meeting it: the show stops at the cue's scene, 14 s in.
      name: 'a cue that does not decode',
      spoilt: 'data/intro.wav',
      desktop: { stream: 'stdout' },
      expect: /^Error: Unknown file format$/,
      detail: /^data\/intro\.wav: arrived, but this browser cannot decode it as a sound$/,
      sentence: /has a sound this browser cannot play/,
      mayFollowPrompt: true,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const pagePack = h.packWithout(c.server ? undefined : c.missing || c.spoilt);
      if (c.spoilt) h.spoil(pagePack, c.spoilt, notATga);
      const desktopPack = h.packWithout(c.desktop.missing || c.missing || c.spoilt);
      if (c.spoilt) h.spoil(desktopPack, c.spoilt, notATga);
      const desktop = h.runShow(desktopPack);
      const desktopLine = desktop[c.desktop.stream].trim().split('\n').pop();
      assert.match(desktopLine, c.expect);

      const packServer = await h.serve(pagePack, h.siteDir, c.server);
      let page;
      try {
        page = await h.openPage(browser, `${packServer.url}?size=320x180`);
        assert.equal(await h.waitForState(page, 'fatal', ...(c.mayFollowPrompt ? [] : ['ready'])), 'fatal');
        assert.equal(await page.evaluate(() => window.showPage.fatalLine), desktopLine);
        const detail = await page.evaluate(() => window.showPage.fatalDetail);
        assert.match(detail, c.detail);
        const sentence = await page.evaluate(() => window.showPage.fatalSentence);
        assert.match(sentence, c.sentence);
        assert.equal(await page.locator('#fatal').innerText(), `${sentence}\n${desktopLine}\n${detail}`);
        // Both lines reach the console too, the show's first.
        const errors = page.lines.filter((l) => l.type === 'error' || l.type === 'log').map((l) => l.text);
        assert.ok(errors.indexOf(detail) > errors.indexOf(desktopLine), JSON.stringify(errors));
        if (!c.mayFollowPrompt) assert.ok(!(await page.evaluate(() => window.stateHistory)).includes('ready'));
        for (const [file, count] of Object.entries(c.tries || {})) {
          assert.equal(packServer.requests(file), count, file);
        }
        // Stopped: nothing moves any more.
        const title = await page.title();
        await animationFrames(page, 10);
        assert.equal(await page.title(), title);
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'fatal');
      } finally {
        if (page) await page.close();
        await packServer.close();
        fs.rmSync(desktopPack, { recursive: true, force: true });
        fs.rmSync(pagePack, { recursive: true, force: true });
      }
    });
  }
});

describe('fetching', () => {
  test('a first request that loses its connection on the way is tried again, and its file plays', async () => {
    const dropped = ['data/fast.mp3', 'data/zvq.tga.gz', 'data/intro.wav'];
    const dropServer = await h.serve(undefined, undefined, { dropFirst: dropped });
    try {
      const page = await startPage('step=250&size=320x180', { server: dropServer });
      try {
        await page.waitForFunction(() => Module.showSound.started.length >= 2);
        assert.deepEqual(await startedStreams(page), [
          { file: 'data/fast.mp3', clockMs: 0, channel: 0 },
          { file: 'data/intro.wav', clockMs: 13000, channel: 1 },
        ]);
        // Each once more: the music's second request goes on after the bytes the first handed on.
        const tries = { 'data/fast.mp3': 2, 'data/zvq.tga.gz': 2, 'data/intro.wav': 2 };
        for (const file of dropped) assert.equal(dropServer.requests(file), tries[file], file);
        // Said on the console, whether or not the bytes before the break had come through.
        for (const file of dropped) {
          const warning = new RegExp(`^${file}: the connection (broke off|failed); trying again$`);
          assert.ok(page.lines.some((l) => warning.test(l.text)), String(warning));
        }
      } finally {
        await page.close();
      }
    } finally {
      await dropServer.close();
    }
  });

  test('the first frame of a scene whose cue has not come waits for it, its clock read', async () => {
    const cue = 'data/intro.wav';
    const holdServer = await h.serve(undefined, undefined, { hold: { [cue]: 0 } });
    try {
      // With 250 ms a frame, scene 2's first frame is the one at 13000 ms.
      const page = await startPage('step=250&size=320x180', { server: holdServer });
      try {
        await page.waitForFunction(() => window.showPage.scene === 1 && window.showPage.clockMs === 12750);
        await animationFrames(page, 20);
        assert.deepEqual(await sceneAndClock(page), { scene: 1, clockMs: 12750 });
        assert.equal((await startedStreams(page)).length, 1, 'only the music');

        holdServer.release(cue);
        await page.waitForFunction(() => Module.showSound.started.length >= 2);
        assert.deepEqual((await startedStreams(page))[1], { file: cue, clockMs: 13000, channel: 1 });
        assert.ok((await waitForScene(page, 2)).scene >= 2, 'the show goes on');
      } finally {
        await page.close();
      }
    } finally {
      await holdServer.close();
    }
  });

  // The picture scene 0 shows at 1000 ms is data/zvq.tga: whichever way it comes, the frame is the
  // desktop's.
  const copies = [
    { name: 'a pack without gzip copies takes the plain files', pack: { copies: false }, requests: { 'data/zvq.tga.gz': 1, 'data/zvq.tga': 1 } },
    { name: 'a gzip copy is taken in place of the picture', requests: { 'data/zvq.tga.gz': 1, 'data/zvq.tga': 0 } },
    { name: 'a copy the server sends with Content-Encoding is taken as the browser unpacks it', server: { encodeCopies: true }, requests: { 'data/zvq.tga': 0 } },
    { name: 'a copy that is not gzip gives way to the plain file', spoilCopy: true, requests: { 'data/zvq.tga.gz': 1, 'data/zvq.tga': 1 } },
    { name: 'a server that compresses on the way', pack: { copies: false }, server: { compress: true }, requests: { 'data/zvq.tga': 1 } },
  ];
  for (const c of copies) {
    test(c.name, async () => {
      const pack = c.pack ? h.packWithout(c.pack) : h.packWithout();
      if (c.spoilCopy) {
        fs.rmSync(path.join(pack, 'zvq.tga.gz'));
        fs.writeFileSync(path.join(pack, 'zvq.tga.gz'), '<html>not here</html>\n');
      }
      const packServer = await h.serve(pack, h.siteDir, c.server || {});
      const capture = h.runCapture(['--at', '1000', '--size', '320x180', '--out', 'still.png'], pack);
      let page;
      try {
        assert.equal(capture.status, 0, capture.stderr);
        page = await h.openPage(browser, `${packServer.url}?at=1000&size=320x180`);
        assert.equal(await h.waitForState(page, 'still', 'fatal'), 'still');
        const result = await compareCanvasWithPng(page, path.join(capture.dir, 'still.png'), 8);
        assert.equal(result.sizeMismatch, undefined);
        assert.ok(result.over <= 0.005 * result.width * result.height, `${result.over} pixels differ`);
        for (const [file, count] of Object.entries(c.requests)) {
          assert.equal(packServer.requests(file), count, file);
        }
      } finally {
        if (page) await page.close();
        await packServer.close();
        fs.rmSync(pack, { recursive: true, force: true });
      }
    });
  }
});

// Samples the page decoded for `file` against those the browser's decodeAudioData gives for the
// whole file (or for the file at `reference`): { length, streamedLength, worst (largest
// difference), streamed (its record) }.
async function compareWithWholeDecode(page, file, reference = file) {
  return page.evaluate(async ({ file, reference }) => {
    const bytes = await (await fetch(reference, { cache: 'no-store' })).arrayBuffer();
    const whole = await new OfflineAudioContext(2, 1, 44100).decodeAudioData(bytes);
    const result = { length: whole.length, streamed: Module.showSound.sound(file), worst: 0 };
    for (let channel = 0; channel < whole.numberOfChannels; channel++) {
      const got = Module.showSound.samples(file, channel);
      const want = whole.getChannelData(channel);
      result.streamedLength = got.length;
      for (let i = 0; i < want.length; i++) result.worst = Math.max(result.worst, Math.abs(got[i] - want[i]));
    }
    return result;
  }, { file, reference });
}

// The length in bytes of the MPEG 1 layer III frame whose header starts `bytes` at `at`.
function frameLength(bytes, at) {
  const kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320][bytes[at + 2] >> 4];
  const rate = [44100, 48000, 32000][(bytes[at + 2] >> 2) & 3];
  return Math.floor((144000 * kbps) / rate) + ((bytes[at + 2] >> 1) & 1);
}

describe('the music, decoded as it arrives', () => {
  // A server that sends parts of files when asked, and one that sends them whole (the page skips
  // what it has): the rest of the music after the prompt follows on from its first part.
  for (const ranges of [false, true]) {
    test(`the music plays as it arrives: the prompt comes with a part of it decoded${ranges ? ' (a server that sends parts)' : ''}`, async () => {
      const music = 'data/fast.mp3';
      const holdServer = await h.serve(undefined, undefined, { hold: { [music]: 200 * 1024 }, ranges });
      try {
        const page = await h.openPage(browser, `${holdServer.url}?step=20&size=320x180`);
        try {
          assert.equal(await h.waitForState(page, 'ready', 'fatal'), 'ready');
          const atPrompt = await page.evaluate((file) => Module.showSound.sound(file), music);
          assert.equal(atPrompt.complete, false);
          assert.ok(atPrompt.decodedSeconds >= 0.5 && atPrompt.decodedSeconds < 15, JSON.stringify(atPrompt));
          // The length comes from the file's own header before its end has arrived.
          assert.ok(Math.abs(atPrompt.duration - 168) < 0.5, `duration ${atPrompt.duration}`);

          await page.mouse.click(10, 10);
          await waitForScene(page, 0);
          assert.deepEqual((await startedStreams(page))[0], { file: music, clockMs: 0, channel: 0 });

          holdServer.release(music);
          await page.waitForFunction((file) => Module.showSound.sound(file).complete, music);
          // What was decoded piece by piece is what the browser decodes from the whole file.
          const comparison = await compareWithWholeDecode(page, music);
          assert.equal(comparison.streamedLength, comparison.length);
          assert.equal(comparison.worst, 0);
          assert.ok(comparison.streamed.segments > 40, `${comparison.streamed.segments} segments`);
          // One request that goes on after the prompt, and one more for the comparison.
          assert.equal(holdServer.requests(music), 2);
        } finally {
          await page.close();
        }
      } finally {
        await holdServer.close();
      }
    });
  }

  // Music files as people bring them (the name says MP3; the desktop reads any sound by its
  // content): the stream finds its first frame, and cuts the encoder's
  // delay only where a LAME tag gives it, as the browser does for the whole file. Bytes before
  // the first frame are passed over: the music is the file's without them (the browser's own
  // whole decode then takes the info frame for sound).
  const music = fs.readFileSync(path.join(h.siteDir, 'data', 'fast.mp3'));
  const id3 = Buffer.alloc(10 + 2000);
  id3.write('ID3', 0);
  id3[3] = 3;
  id3[8] = 2000 >> 7;
  id3[9] = 2000 & 0x7f;
  const variants = [
    { name: 'after an ID3v2 tag', bytes: Buffer.concat([id3, music]) },
    { name: 'without its info frame (no gapless cut)', bytes: music.subarray(frameLength(music, 0)) },
    { name: 'after bytes that are not a frame', bytes: Buffer.concat([Buffer.from('\xff\xfb junk '.repeat(40), 'latin1'), music]), same: true },
    { name: 'cut off inside a frame', bytes: music.subarray(0, 400_000 + 57) },
    // Not MP3 frames at all, or no MP3 decoder of WebCodecs (a page over plain http from another
    // machine): the browser decodes it whole once it is in.
    { name: 'that is a WAV file', bytes: fs.readFileSync(path.join(h.siteDir, 'data', 'intro.wav')), whole: true },
    { name: 'in a browser without WebCodecs', bytes: music, whole: true, init: () => { delete window.AudioDecoder; } },
  ];
  for (const v of variants) {
    const heard = v.same ? 'the file without them' : 'it whole';
    test(`an MP3 ${v.name} plays the samples the browser decodes from ${heard}`, async () => {
      const pack = h.packWithout('data/fast.mp3');
      fs.writeFileSync(path.join(pack, 'fast.mp3'), v.bytes);
      fs.writeFileSync(path.join(pack, 'reference.mp3'), v.same ? music : v.bytes);
      const packServer = await h.serve(pack);
      const page = await h.openPage(browser, `${packServer.url}?step=20&size=320x180`, undefined, v.init);
      try {
        assert.equal(await h.waitForState(page, 'ready', 'fatal'), 'ready');
        await page.waitForFunction(() => Module.showSound.sound('data/fast.mp3').complete);
        const comparison = await compareWithWholeDecode(page, 'data/fast.mp3', 'data/reference.mp3');
        assert.equal(comparison.streamedLength, comparison.length);
        assert.ok(comparison.worst < 1e-6, `worst difference ${comparison.worst}`);
        if (v.whole) {
          assert.equal(comparison.streamed.segments, 1);
        } else {
          assert.ok(comparison.streamed.segments > 1, 'decoded in segments, not whole');
        }
      } finally {
        await page.close();
        await packServer.close();
        fs.rmSync(pack, { recursive: true, force: true });
      }
    });
  }
});

describe('the picture keeps its shape, and the address is checked', () => {
  const cases = [
    { name: 'a portrait phone keeps 16:9', viewport: { width: 360, height: 740 }, query: '', box: [360, 202.5] },
    { name: 'a 4:3 window keeps 16:9', viewport: { width: 800, height: 600 }, query: '', box: [800, 450] },
    { name: 'aspect=4:3 fills a 4:3 window', viewport: { width: 800, height: 600 }, query: '&aspect=4:3', box: [800, 600] },
    { name: 'aspect=fill stretches over a portrait phone', viewport: { width: 360, height: 740 }, query: '&aspect=fill', box: [360, 740] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await h.openPage(browser, `${server.url}?at=1000${c.query}`, c.viewport);
      try {
        assert.equal(await h.waitForState(page, 'still', 'fatal'), 'still');
        const shape = await page.evaluate(() => {
          const canvas = document.getElementById('canvas');
          const box = canvas.getBoundingClientRect();
          return { x: box.x, y: box.y, width: box.width, height: box.height,
                   bufferWidth: canvas.width, bufferHeight: canvas.height, ratio: devicePixelRatio };
        });
        const [width, height] = c.box;
        assert.ok(Math.abs(shape.width - width) < 0.5 && Math.abs(shape.height - height) < 0.5, JSON.stringify(shape));
        // In the middle, with equal bars on either side.
        assert.ok(Math.abs(shape.x - (c.viewport.width - width) / 2) < 0.5, JSON.stringify(shape));
        assert.ok(Math.abs(shape.y - (c.viewport.height - height) / 2) < 0.5, JSON.stringify(shape));
        // The drawing buffer has the same shape, at the screen's pixel density.
        assert.equal(shape.bufferWidth, Math.round(width * shape.ratio));
        assert.equal(shape.bufferHeight, Math.round(height * shape.ratio));
      } finally {
        await page.close();
      }
    });
  }

  const refused = [
    { query: 'at=165001', line: 'at=165001: give a clock value in milliseconds, 0 to 165000 (the end of the show)' },
    { query: 'at=1000&aspect=wide', line: 'aspect=wide: not W:H (16:9, 4:3) or fill' },
    { query: 'step=0', line: 'step=0: not a whole number of milliseconds above 0' },
  ];
  for (const { query, line } of refused) {
    test(`?${query} is refused on the page`, async () => {
      const page = await h.openPage(browser, `${server.url}?${query}`);
      try {
        assert.equal(await h.waitForState(page, 'refused', 'still', 'ready'), 'refused');
        assert.equal(await page.locator('#fatal').innerText(), line);
        assert.ok(page.lines.some((l) => l.type === 'error' && l.text === line));
      } finally {
        await page.close();
      }
    });
  }

  test('the last frame of the show is a still like any other', async () => {
    const page = await h.openPage(browser, `${server.url}?at=165000&size=320x180`);
    try {
      assert.equal(await h.waitForState(page, 'still', 'refused'), 'still');
      assert.deepEqual(await sceneAndClock(page), { scene: 19, clockMs: 165000 });
    } finally {
      await page.close();
    }
  });
});

describe('keys after the full-screen button', () => {
  for (const key of ['Enter', 'Space', 'KeyA']) {
    test(`${key} starts the show`, async () => {
      const page = await h.openPage(browser, `${server.url}?step=20&size=320x180`);
      try {
        assert.equal(await h.waitForState(page, 'ready'), 'ready');
        await page.locator('#fullscreen').click();
        assert.notEqual(await page.evaluate(() => document.activeElement.id), 'fullscreen');
        await page.keyboard.press(key);
        assert.equal(await h.waitForState(page, 'playing'), 'playing');
        await waitForScene(page, 0);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the end and Esc leave a play-again screen', () => {
  const cases = [
    { name: 'the end of the timeline', query: 'step=1000', press: null },
    { name: 'Esc', query: 'step=20', press: 'Escape' },
  ];
  for (const { name, query, press } of cases) {
    test(name, async () => {
      const page = await startPage(`${query}&size=320x180`);
      try {
        await waitForScene(page, 0);
        if (press) await page.keyboard.press(press);
        assert.equal(await h.waitForState(page, 'ended'), 'ended');
        assert.match(await page.locator('#screen').innerText(), /play again/);
        assert.deepEqual(await startedStreams(page), [], 'the sound stopped with the show');

        await page.mouse.click(10, 10);
        const again = await waitForScene(page, 0);
        assert.ok(again.clockMs < 7180);
        assert.deepEqual((await startedStreams(page))[0], {
          file: 'data/fast.mp3',
          clockMs: 0,
          channel: 0,
        });
      } finally {
        await page.close();
      }
    });
  }
});
