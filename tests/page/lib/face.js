// Opening the face on its own (no processor: the page-only harness serves the archive), a stand-in
// for the bridge's window.Engine that records what the face hands it, counters of frames and
// drawing calls, and a pixel probe of screenshots.
import { startHarness } from './harness.js';
import { openView, root } from './view.js';

// Opens "marivelt-live.html" with the given design query (none when null) once the face is built.
// before(view) runs before navigation, for init scripts and routes. unlocked: the start page without
// the edition marker, whose lock keeps the Advanced panel shut.
export async function openFace(t, { design = '3', viewport, before, unlocked = false } = {}) {
  const harness = await startHarness(t, { pageOnly: true });
  // With no processor every native call comes back empty at once, so the bridge stands aside at its
  // first call and the cover goes as soon as the face is in place, not at its time limit.
  const view = await openView(t, { harness, viewport, fakeNative: () => null });
  if (before) await before(view);
  await gotoFace(view, design, unlocked ? 'fixtures/unlocked.html' : 'marivelt-live.html');
  return view;
}

// The face is built before the document has been parsed, and shown once its start-up art is in place;
// images may still be loading after that.
export async function gotoFace(view, design = '3', page = 'marivelt-live.html') {
  const query = design === null ? '' : '?design=' + encodeURIComponent(design);
  await view.page.goto(root + page + query, { waitUntil: 'domcontentloaded' });
  await view.until(() => window.MariveltView !== undefined);
  await view.uncovered();
}
export async function reloadFace(view) {
  await view.page.reload({ waitUntil: 'domcontentloaded' });
  await view.until(() => window.MariveltView !== undefined);
  await view.uncovered();
}

// Puts a recording window.Engine in place, as the bridge does once it is ready.
export function bridge(view, readout = null) {
  return view.page.evaluate((readoutText) => {
    window.engineCalls = [];
    const record = (name) => (...args) => { window.engineCalls.push([name, ...args]); };
    window.Engine = {
      set: record('set'), preset: record('preset'), noteOn: record('noteOn'), noteOff: record('noteOff'), release: record('release'),
      readout: (name, value) => readoutText,
    };
  }, readout);
}
export const engineCalls = (view) => view.page.evaluate(() => window.engineCalls);

// Counts animation frames requested and drawing calls on 2D and WebGL canvases from page start.
export const countDrawing = `(() => {
  window.drawCounts = { frames: 0, canvas2d: 0, webgl: 0 };
  const count = (proto, names, field) => names.forEach((name) => {
    const original = proto[name];
    proto[name] = function (...args) { window.drawCounts[field]++; return original.apply(this, args); };
  });
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => { window.drawCounts.frames++; return requestFrame(callback); };
  count(CanvasRenderingContext2D.prototype, ['fill', 'stroke', 'fillRect', 'clearRect', 'drawImage', 'putImageData'], 'canvas2d');
  count(WebGL2RenderingContext.prototype, ['drawArrays', 'drawElements'], 'webgl');
})();`;
export const drawCounts = (view) => view.page.evaluate(() => ({ ...window.drawCounts }));

// Waits until the face's late work is done: the filmstrip, the lettering and the first keybed frames.
export async function settle(view) {
  await view.page.evaluate(() => window.HeritageKnob.ready.catch(() => {}));
  await view.page.evaluate(() => document.fonts.ready);
  await view.uncovered();
  await view.networkQuiet(500);
  await view.page.waitForTimeout(500);
}

// A screenshot of the page as RGBA pixels: at(x, y) in screen pixels gives [r, g, b, a].
export async function screenPixels(view) {
  const png = (await view.page.screenshot()).toString('base64');
  // The pixels come back as base64: a plain array of millions of numbers takes seconds to carry.
  const { width, encoded } = await view.page.evaluate(async (source) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + source;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const bytes = context.getImageData(0, 0, image.width, image.height).data;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { width: image.width, encoded: btoa(binary) };
  }, png);
  const data = Buffer.from(encoded, 'base64');
  return { at: (x, y) => [...data.subarray((Math.round(y) * width + Math.round(x)) * 4, (Math.round(y) * width + Math.round(x)) * 4 + 4)] };
}

// How much of each element matching selector shows on the screen: the share of a grid of points
// over its box whose colour changes when the element is made transparent, in document order.
export async function shownShares(view, selector) {
  const boxes = await view.page.evaluate((s) => [...document.querySelectorAll(s)].map((element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }), selector);
  const shown = await screenPixels(view);
  await view.page.evaluate((s) => document.querySelectorAll(s).forEach((element) => { element.style.opacity = '0'; }), selector);
  const hidden = await screenPixels(view);
  await view.page.evaluate((s) => document.querySelectorAll(s).forEach((element) => { element.style.opacity = ''; }), selector);
  const grid = 12;
  return boxes.map(({ left, top, width, height }) => {
    let changed = 0;
    for (let i = 0; i < grid; ++i) {
      for (let j = 0; j < grid; ++j) {
        const x = left + ((i + 0.5) / grid) * width;
        const y = top + ((j + 0.5) / grid) * height;
        const [a, b] = [shown.at(x, y), hidden.at(x, y)];
        if (Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 30) ++changed;
      }
    }
    return changed / (grid * grid);
  });
}

// Where an art-plane point of the instrument lies on the screen.
export const toScreen = (view, [x, y]) => view.page.evaluate(([ax, ay]) => {
  const scale = window.innerWidth / 2048;
  return [ax * scale, ay * scale];
}, [x, y]);

// Centre of a face control on the screen.
export async function centreOf(view, selector) {
  const box = await view.page.locator(selector).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

export const valueOf = (view, name) =>
  view.page.evaluate((n) => Number(document.querySelector(`[data-control="${n}"]`).getAttribute('aria-valuenow')), name);
export const status = (view) => view.page.textContent('#feedback');
