// Paint time of the program's face (design 3) in headless Chromium: from navigation to the first
// frame in which the enclosure, every face knob's filmstrip and the lettering stand as they will stay.
// The page comes from the page archive through the harness program, as the page tests get it.
// Usage: node bench/page-paint.mjs [loads]   (after scripts/build.sh and tests/page/install.sh)
import { startHarness } from '../tests/page/lib/harness.js';
import { openView, root } from '../tests/page/lib/view.js';

const loads = Number(process.argv[2]) || 5;

// Runs in the page from its start: notes the first animation frame after everything has painted.
const watchPaint = `(() => {
  const done = () => {
    const enclosure = document.getElementById('enclosure');
    const knobs = [...document.querySelectorAll('#controls .control.knob')];
    return enclosure && enclosure.complete && enclosure.naturalWidth > 0 && knobs.length > 0 &&
      knobs.every((knob) => knob.classList.contains('heritage-knob') || knob.hasAttribute('data-heritage-error')) &&
      document.querySelectorAll('.atelier-label svg').length > 0 && window.letteringSettled;
  };
  window.letteringSettled = false;
  const fetchOriginal = window.fetch;
  window.fetch = (...args) => {
    const answer = fetchOriginal(...args);
    if (String(args[0]).includes('lettering.json')) answer.then(() => setTimeout(() => { window.letteringSettled = true; }), () => { window.letteringSettled = true; });
    return answer;
  };
  const frame = () => {
    if (done()) requestAnimationFrame(() => { window.facePainted = performance.now(); });
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();`;

const context = { after: (fn) => cleanups.push(fn) };
const cleanups = [];
const times = [];
try {
  const harness = await startHarness(context, { pageOnly: true });
  for (let i = 0; i < loads; i++) {
    const view = await openView(context, { harness });
    await view.context.addInitScript(watchPaint);
    await view.page.goto(root + 'marivelt-live.html?design=3', { waitUntil: 'domcontentloaded' });
    times.push(await view.until(() => window.facePainted, undefined, 60000));
    await view.context.close();
  }
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
times.sort((a, b) => a - b);
console.log(`design 3 face painted, headless Chromium, ${loads} loads: median ${(times[times.length >> 1] / 1000).toFixed(2)} s, ` +
  `min ${(times[0] / 1000).toFixed(2)} s, max ${(times.at(-1) / 1000).toFixed(2)} s`);
