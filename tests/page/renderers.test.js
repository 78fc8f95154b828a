// The face's control renderers on a fixture page with the page archive's scripts and artwork:
// canvas knobs, wheels and switches, the design-3 knob and the filmstrip knob.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { startHarness } from './lib/harness.js';
import { openView } from './lib/view.js';

const screenshots = process.env.MARIVELT_SCREENSHOTS || new URL('../../build/tests/screenshots/', import.meta.url).pathname;

async function rendererView(t, prepare) {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, { harness, fakeNative: () => null });
  if (prepare) await prepare(view);
  await view.open('fixtures/renderers.html');
  return view;
}

// Counts the filmstrip knob's draws onto its visible canvas and the frames it copied.
function watchFilmstrip() {
  window.draws = [];
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (image, ...rest) {
    if (image.width === 4224 && image.height === 3840) // the body filmstrip, whatever holds its pixels
      window.draws.push({ frame: Math.round(rest[1] / 384) * 11 + Math.round(rest[0] / 384) });
    return drawImage.call(this, image, ...rest);
  };
  window.frames = (n) => new Promise((resolve) => {
    const step = () => (n-- > 0 ? requestAnimationFrame(step) : resolve());
    step();
  });
}

// A point of a canvas, at an angle clockwise from straight up and a radius, in the canvas's pixels.
function pixelAt(canvas, cx, cy, degrees, radius) {
  const a = (degrees * Math.PI) / 180;
  const x = Math.round(cx + radius * Math.sin(a));
  const y = Math.round(cy - radius * Math.cos(a));
  return Array.from(canvas.getContext('2d').getImageData(x, y, 1, 1).data);
}

test('the filmstrip knob shows the nearest frame and draws only when its frame or lighting changes', async (t) => {
  const view = await rendererView(t);
  await view.page.evaluate(watchFilmstrip);
  const result = await view.page.evaluate(async () => {
    const box = place('knob', 0, 0, 192, 192, 256, 256);
    box.setAttribute('aria-valuenow', '33.4');
    HeritageKnob.mount(box, box);
    await HeritageKnob.ready;
    await frames(3);
    const steps = [];
    const step = async (change) => {
      const before = draws.length;
      change();
      await frames(3);
      steps.push(draws.slice(before).map((d) => d.frame));
    };
    await step(() => {});                                              // settled at 33.4
    await step(() => box.setAttribute('aria-valuenow', '33.6'));
    await step(() => box.setAttribute('aria-valuenow', '33.4'));
    await step(() => box.setAttribute('aria-valuenow', '33.45'));      // same frame: nothing
    await step(() => ['10', '70', '99.6'].forEach((v) => box.setAttribute('aria-valuenow', v))); // one draw per frame
    await step(() => box.setAttribute('aria-valuenow', '250'));        // clamped: same frame as 99.6
    await step(() => box.setAttribute('aria-valuenow', 'soft'));       // not a number: 50
    await step(() => box.removeAttribute('aria-valuenow'));            // missing reads as 0
    await step(() => HeritageKnob.setLighting(box, true));             // unchanged lighting
    return { first: draws[0].frame, steps, heritage: box.classList.contains('heritage-knob') };
  });
  assert.equal(result.first, 33);
  assert.deepEqual(result.steps, [[], [34], [33], [], [100], [], [50], [0], []]);
  assert.ok(result.heritage);
});

test('lighting off leaves the bare body: no cast shadow and no reflections', async (t) => {
  const view = await rendererView(t);
  const probe = await view.page.evaluate(async () => {
    const box = place('knob', 0, 0, 384, 384, 256, 256);
    const knob = HeritageKnob.mount(box);
    HeritageKnob.setValue(box, 50);
    await HeritageKnob.ready;
    const settle = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    await settle();
    const read = () => {
      const ctx = knob.canvas.getContext('2d');
      // Below the body's lower-right edge lies only the cast shadow; the cap's centre shows its reflections.
      return { shadow: ctx.getImageData(200, 370, 1, 1).data[3], cap: Array.from(ctx.getImageData(150, 150, 1, 1).data) };
    };
    const lit = read();
    HeritageKnob.setLighting(box, false);
    await settle();
    return { lit, bare: read() };
  });
  assert.ok(probe.lit.shadow > 40, `shadow alpha lit ${probe.lit.shadow}`);
  assert.equal(probe.bare.shadow, 0);
  assert.notDeepEqual(probe.lit.cap, probe.bare.cap);
});

test('every knob drawing points where its value says', async (t) => {
  const view = await rendererView(t);
  await view.page.evaluate(`window.pixelAt = ${pixelAt}`);
  const pointers = await view.page.evaluate(async () => {
    const level = ([r, g, b, a]) => ((r + g + b) / 3) * (a / 255);
    const read = (canvas, cx, cy, radius, value) => {
      const angle = -135 + 2.7 * value;
      return [angle, angle - 25, angle + 25].map((a) => level(pixelAt(canvas, cx, cy, a, radius)));
    };
    const out = {};
    for (const value of [0, 50, 100]) {
      const plain = place('knob', 0, 0, 256, 256, 256, 256).firstChild;
      MariveltArt.knob(plain, value, 'graphite');
      out['canvas ' + value] = read(plain, 128, 123, 64, value);

      document.getElementById('instrument').dataset.design = '3';
      const design3 = place('knob', 900, 0, 256, 256, 256, 256).firstChild;
      MariveltArt.knob(design3, value, 'silver');
      out['design 3 ' + value] = read(design3, 128, 121, 70, value);
      delete document.getElementById('instrument').dataset.design;

      const box = place('knob', 0, 0, 384, 384, 256, 256);
      const knob = HeritageKnob.mount(box);
      HeritageKnob.setValue(box, value);
      await HeritageKnob.ready;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      out['filmstrip ' + value] = read(knob.canvas, 192, 188.9, 130, value);
    }
    return out;
  }, null);
  // The pointer is light paint: clearly lighter than the body 25 degrees to either side of it.
  for (const [name, [on, before, after]] of Object.entries(pointers))
    assert.ok(on > 110 && on > Math.max(before, after) + 60, `${name}: levels ${on} at the pointer, ${before} and ${after} beside it`);
});

test('the sculpted wheel shows its index at the bottom at 0 and at the top at 100', async (t) => {
  const view = await rendererView(t);
  const rows = await view.page.evaluate(() => {
    const indexRow = (value) => {
      const canvas = place('wheel', 0, 0, 57, 124, 128, 384).firstChild;
      MariveltArt.wheelSculpted(canvas, value);
      const column = canvas.getContext('2d').getImageData(64, 0, 1, 384).data;
      const found = [];
      for (let y = 0; y < 384; y++) {
        const [r, g, b] = column.slice(y * 4, y * 4 + 3);
        if (column[y * 4 + 3] === 255 && r > 150 && g > 140 && b > 110 && r - b > 20) found.push(y);
      }
      return found.length ? found[0] : null;
    };
    return { bottom: indexRow(0), middle: indexRow(50), top: indexRow(100) };
  });
  assert.ok(rows.bottom > 300, `index at 0 in row ${rows.bottom}`);
  assert.ok(rows.top < 84, `index at 100 in row ${rows.top}`);
  assert.ok(rows.middle > rows.top && rows.middle < rows.bottom && Math.abs(rows.middle - 192) < 40, `index at 50 in row ${rows.middle}`);
});

test('a filmstrip that fails to load leaves each knob its canvas drawing and marks it', async (t) => {
  for (const [layer, message] of [['body-filmstrip.png', 'Cannot load Heritage body-filmstrip.png'], ['manifest.json', 'Cannot load Heritage manifest']]) {
    const view = await rendererView(t, (v) => v.page.route(`**/heritage-v2/${layer}*`, (route) =>
      layer.endsWith('.json') ? route.fulfill({ status: 404, body: '' }) : route.abort('failed')));
    const state = await view.page.evaluate(async () => {
      document.getElementById('instrument').dataset.design = '3';
      const box = place('knob', 300, 0, 192, 192, 256, 256);
      MariveltArt.knob(box.firstChild, 40, 'silver');
      HeritageKnob.mount(box, box);
      await HeritageKnob.ready.catch(() => {});
      await new Promise((r) => setTimeout(r, 0));
      const drawing = box.firstChild.getContext('2d').getImageData(128, 128, 1, 1).data[3];
      return { error: box.getAttribute('data-heritage-error'), heritage: box.classList.contains('heritage-knob'),
               canvases: box.querySelectorAll('canvas').length, drawing };
    });
    assert.deepEqual(state, { error: message, heritage: false, canvases: 1, drawing: 255 }, layer);
  }
});

test('control atlases stand in for the drawings they are present for, and only those', async (t) => {
  // A knob atlas whose frame f is filled with red f, green 200.
  let atlas;
  const view = await rendererView(t, (v) => v.page.route('**/assets/marivelt-controls/knob-silver.png', (route) =>
    route.fulfill({ status: 200, contentType: 'image/png', body: atlas })));
  atlas = Buffer.from(await view.page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 256 * 11;
    canvas.height = 256 * 10;
    const ctx = canvas.getContext('2d');
    for (let f = 0; f < 101; f++) {
      ctx.fillStyle = `rgb(${f},200,0)`;
      ctx.fillRect((f % 11) * 256, Math.floor(f / 11) * 256, 256, 256);
    }
    return canvas.toDataURL('image/png').split(',')[1];
  }), 'base64');

  const result = await view.page.evaluate(async () => {
    const failure = await MariveltArt.load('silver').then(() => 'loaded', (e) => e.message);
    const knobPixel = (value, metal) => {
      const canvas = place('knob', 0, 0, 64, 64, 64, 64).firstChild;
      MariveltArt.knob(canvas, value, metal);
      return Array.from(canvas.getContext('2d').getImageData(32, 32, 1, 1).data.slice(0, 3));
    };
    const wheel = place('wheel', 0, 0, 57, 124, 128, 384).firstChild;
    MariveltArt.wheel(wheel, 50, '#ffd698');
    const switchCanvas = place('toggle', 0, 0, 48, 66, 256, 352).firstChild;
    MariveltArt.switchArt(switchCanvas, true, '#ffd698');
    return {
      failure,
      knob: [knobPixel(33.6, 'silver'), knobPixel(-4, 'silver'), knobPixel(140, undefined)],
      brassDrawn: knobPixel(50, 'brass')[1] !== 200,
      wheelDrawn: Array.from(wheel.getContext('2d').getImageData(64, 192, 1, 1).data.slice(0, 3)).some((c) => c !== 0)
        && wheel.getContext('2d').getImageData(64, 192, 1, 1).data[1] !== 200,
      switchDrawn: switchCanvas.getContext('2d').getImageData(128, 100, 1, 1).data[3] === 255,
    };
  });
  assert.match(result.failure, /^Cannot load wheel(-sculpted)?$/);
  assert.deepEqual(result.knob, [[34, 200, 0], [0, 200, 0], [100, 200, 0]]);
  assert.ok(result.brassDrawn, 'a knob of another metal has no atlas and is drawn');
  assert.ok(result.wheelDrawn, 'the wheel is drawn');
  assert.ok(result.switchDrawn, 'switches are always drawn');
});

test('gallery: design 3 on its plate, every metal, wheels, switches and the filmstrip knob', async (t) => {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, { harness, fakeNative: () => null, viewport: { width: 2048, height: 1665 } });
  await view.open('fixtures/renderer-gallery.html');
  await view.until(() => window.galleryDrawn);
  await mkdir(screenshots, { recursive: true });
  await view.page.screenshot({ path: screenshots + 'renderer-gallery.png', fullPage: true });
  await view.page.locator('#instrument').screenshot({ path: screenshots + 'design-3-plate.png' });
});
