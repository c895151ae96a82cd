// Compares the page's canvas with a PNG, pixel by pixel, inside the page: the browser decodes the
// PNG and reads both back through a 2-D canvas, so the test needs no image library of its own.
'use strict';

const fs = require('node:fs');

// { width, height, worst (largest channel difference), over (pixels where a channel differs by
// more than `tolerance`), overAt (the first such pixel, x and y from the top left, with both
// colours) } for the page's #canvas against the PNG at `pngPath`.
async function compareCanvasWithPng(page, pngPath, tolerance) {
  const dataUrl = 'data:image/png;base64,' + fs.readFileSync(pngPath).toString('base64');
  return page.evaluate(
    async ({ dataUrl, tolerance }) => {
      const image = new Image();
      image.src = dataUrl;
      await image.decode();
      const canvas = document.getElementById('canvas');
      const pixelsOf = (source, width, height) => {
        const scratch = document.createElement('canvas');
        scratch.width = width;
        scratch.height = height;
        const context = scratch.getContext('2d', { willReadFrequently: true });
        context.drawImage(source, 0, 0);
        return context.getImageData(0, 0, width, height).data;
      };
      if (image.width !== canvas.width || image.height !== canvas.height) {
        return { sizeMismatch: `${canvas.width}x${canvas.height} against ${image.width}x${image.height}` };
      }
      const want = pixelsOf(image, image.width, image.height);
      const got = pixelsOf(canvas, canvas.width, canvas.height);
      let worst = 0;
      let over = 0;
      let overAt = null;
      for (let i = 0; i < want.length; i += 4) {
        let pixelWorst = 0;
        for (let c = 0; c < 3; c++) pixelWorst = Math.max(pixelWorst, Math.abs(want[i + c] - got[i + c]));
        worst = Math.max(worst, pixelWorst);
        if (pixelWorst > tolerance) {
          over++;
          if (!overAt) {
            const p = i / 4;
            overAt = {
              x: p % image.width,
              y: Math.floor(p / image.width),
              want: Array.from(want.slice(i, i + 3)),
              got: Array.from(got.slice(i, i + 3)),
            };
          }
        }
      }
      return { width: image.width, height: image.height, worst, over, overAt };
    },
    { dataUrl, tolerance },
  );
}

module.exports = { compareCanvasWithPng };
