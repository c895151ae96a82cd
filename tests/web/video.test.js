// A capture's variable-rate video in Chromium's <video>, as a visitor's browser meets it: on a
// range whose last seconds are one picture at rest, the element's duration is the range's, and a
// seek to any of its seconds, the last included, draws the picture show-capture --at draws there.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');

const h = require('./harness.js');

// 55000 to 75000 ms at 60 fps, 20 s: the parade, the snow flicker, then scene 5 at rest from
// 3.016 s, scene 6 from 10.233 s and scene 7 from 13.85 s to the end.
const FromMs = 55000;
const ToMs = 75000;
const Size = '320x180';

let server;
let browser;
let videoDir;

before(async () => {
  assert.ok(fs.existsSync(path.join(h.siteDir, 'data')), `no page built in ${h.siteDir}`);
  const run = h.runCapture(['--out', 'clip.mp4', '--size', Size, '--from', `${FromMs}`, '--to', `${ToMs}`]);
  assert.equal(run.status, 0, run.stderr);
  videoDir = run.dir;
  fs.writeFileSync(path.join(videoDir, 'index.html'), '<!doctype html><title>video</title><body></body>');
  server = await h.serve(undefined, videoDir, { ranges: true });
  browser = await h.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (videoDir) fs.rmSync(videoDir, { recursive: true, force: true });
});

// show-capture --at `clockMs` as a data: URL of its PNG.
function still(clockMs) {
  const run = h.runCapture(['--at', `${clockMs}`, '--size', Size, '--out', 'still.png']);
  assert.equal(run.status, 0, run.stderr);
  const url = 'data:image/png;base64,' + fs.readFileSync(path.join(run.dir, 'still.png')).toString('base64');
  fs.rmSync(run.dir, { recursive: true, force: true });
  return url;
}

// Seconds into the video, the clock value whose picture it must show, and one whose picture it
// must not (the picture after a held one was what a seek once found).
const seeks = [
  { seconds: 5, want: 60000, other: 65233 },
  { seconds: 12, want: 67000, other: 68850 },
  { seconds: 17, want: 72000, other: 65233 },
  { seconds: 19.99, want: 74983, other: 65233 },
];

test('the video lasts the range and a seek to any second shows the picture drawn there', async () => {
  const page = await h.openPage(browser, server.url);
  const stills = {};
  for (const c of seeks) {
    stills[c.want] = stills[c.want] || still(c.want);
    stills[c.other] = stills[c.other] || still(c.other);
  }
  const result = await page.evaluate(
    async ({ seeks, stills }) => {
      const video = document.createElement('video');
      video.muted = true;
      video.preload = 'auto';
      document.body.appendChild(video);
      const within = (promise, what) =>
        Promise.race([promise, new Promise((_, fail) => setTimeout(() => fail(new Error(`no ${what} in 30 s`)), 30000))]);
      const loaded = new Promise((ok, fail) => {
        video.onloadeddata = ok;
        video.onerror = () => fail(new Error(`the video does not play: ${video.error && video.error.message}`));
      });
      video.src = 'clip.mp4';
      await within(loaded, 'first picture');
      const pixelsOf = (source) => {
        const canvas = document.createElement('canvas');
        canvas.width = video.videoWidth;
        canvas.height = video.videoHeight;
        const context = canvas.getContext('2d', { willReadFrequently: true });
        context.drawImage(source, 0, 0);
        return context.getImageData(0, 0, canvas.width, canvas.height).data;
      };
      const picture = async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        return pixelsOf(image);
      };
      // The mean difference per colour value, over the pixels where `want` and `other` differ.
      const apart = (shown, want, other) => {
        let fromWant = 0;
        let fromOther = 0;
        let pixels = 0;
        for (let i = 0; i < want.length; i += 4) {
          let gap = 0;
          for (let c = 0; c < 3; c++) gap += Math.abs(want[i + c] - other[i + c]);
          if (gap <= 60) continue;
          pixels++;
          for (let c = 0; c < 3; c++) {
            fromWant += Math.abs(shown[i + c] - want[i + c]);
            fromOther += Math.abs(shown[i + c] - other[i + c]);
          }
        }
        return { pixels, fromWant: fromWant / (3 * pixels), fromOther: fromOther / (3 * pixels) };
      };
      const found = { duration: video.duration, seeks: [] };
      for (const c of seeks) {
        const seeked = new Promise((ok) => (video.onseeked = ok));
        video.currentTime = c.seconds;
        await within(seeked, `seek to ${c.seconds} s`);
        const shown = pixelsOf(video);
        found.seeks.push({ ...apart(shown, await picture(stills[c.want]), await picture(stills[c.other])), ...c });
      }
      return found;
    },
    { seeks, stills },
  );
  await page.close();
  assert.ok(Math.abs(result.duration - (ToMs - FromMs) / 1000) <= 1 / 60, `duration ${result.duration} s`);
  for (const s of result.seeks) {
    const where = `at ${s.seconds} s: ${JSON.stringify(s)}`;
    assert.ok(s.pixels > 0, `the case tells nothing apart ${where}`);
    // Where the two pictures differ (mostly the edges of text and shapes, where H.264 and the
    // browser's conversion from YUV err most): near the still (3 to 6 of 255 on average), and
    // far from the other picture (about 150).
    assert.ok(s.fromWant < 12, where);
    assert.ok(4 * s.fromWant < s.fromOther, where);
  }
});
