// Paint time of the program's face (design 3) in headless Chromium: from navigation to the first
// frame in which the enclosure, every face knob's filmstrip and the lettering stand as they will stay.
// The page archive comes from the harness program, as the page tests get it, but is served over HTTPS
// on the loopback address under the page's own origin, each resource read once: the figures leave out
// the harness's transport (base64 over its standard streams and the browser's interception), which the
// editor's web view does not have. An unmeasured first load fills the cache.
// Usage: node bench/page-paint.mjs [loads]   (after scripts/build.sh and tests/page/install.sh)
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from '../tests/page/node_modules/playwright-core/index.mjs';
import { startHarness } from '../tests/page/lib/harness.js';
import { chromiumFlags, root } from '../tests/page/lib/view.js';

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

const cleanups = [];
const context = { after: (fn) => cleanups.push(fn) };
const times = [];
try {
  const harness = await startHarness(context, { pageOnly: true });
  const resources = new Map();
  const resource = (path) => {
    if (!resources.has(path)) resources.set(path, harness.resource(path));
    return resources.get(path);
  };

  const work = await mkdtemp(join(tmpdir(), 'marivelt-paint-'));
  cleanups.push(() => rm(work, { recursive: true, force: true }));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=juce.backend',
    '-keyout', join(work, 'key.pem'), '-out', join(work, 'cert.pem')], { stdio: 'ignore' });
  const server = createServer({ key: await readFile(join(work, 'key.pem')), cert: await readFile(join(work, 'cert.pem')) }, async (request, response) => {
    const found = await resource(request.url);
    if (!found) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': found.mimeType }).end(found.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  cleanups.push(() => new Promise((resolve) => server.close(resolve)));
  const { port } = server.address();

  for (let i = 0; i <= loads; i++) {
    const profile = await mkdtemp(join(tmpdir(), 'marivelt-page-profile-'));
    const browser = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.MARIVELT_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      chromiumSandbox: false,
      args: [...chromiumFlags, `--host-resolver-rules=MAP juce.backend 127.0.0.1:${port}`, '--ignore-certificate-errors'],
      viewport: { width: 1280, height: 478 },
    });
    try {
      await browser.addInitScript(watchPaint);
      const page = browser.pages()[0] ?? await browser.newPage();
      await page.goto(root + 'marivelt-live.html?design=3', { waitUntil: 'domcontentloaded' });
      const painted = await (await page.waitForFunction(() => window.facePainted, undefined, { timeout: 60000, polling: 20 })).jsonValue();
      if (i > 0) times.push(painted);
    } finally {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    }
  }
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
times.sort((a, b) => a - b);
console.log(`design 3 face painted, headless Chromium, ${loads} loads: median ${(times[times.length >> 1] / 1000).toFixed(2)} s, ` +
  `min ${(times[0] / 1000).toFixed(2)} s, max ${(times.at(-1) / 1000).toFixed(2)} s`);
