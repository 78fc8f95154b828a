// Headless Chromium showing the page as the editor's web view shows it: every request under the
// resource-provider root answered by the harness's resource provider, the web view's start-up
// scripts run at document start, and the page's messages carried to the harness (or to a fake
// native function inside the page). Each view has a persistent profile of its own, so local
// storage survives reloads within a test.
import { chromium } from 'playwright-core';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { privateHome } from './home.js';
import { described, waitLimitMs, withDeadline } from './deadline.js';

export const root = 'https://juce.backend/';
const editorRoot = 'juce://juce.backend/';
const fixtureFolder = fileURLToPath(new URL('../fixtures/', import.meta.url));
const fixturePrefix = 'fixtures/';

export const chromiumFlags = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// Where the web view's platform post goes: the harness, through a binding.
const postToHarness = `window.webkit = { messageHandlers: { __JUCE__: {
  postMessage: (message) => window.__marivelt_post(message) } } };`;

// A native function answered inside the page by answer(arguments) (its source is put in the page),
// with every call's arguments kept in window.__nativeCalls.
function postToFake(answer) {
  return `window.__nativeCalls = [];
window.webkit = { messageHandlers: { __JUCE__: { postMessage: (message) => {
  const event = JSON.parse(message);
  if (event.eventId !== '__juce__invoke') return;
  const { params, resultId } = event.payload;
  window.__nativeCalls.push(params);
  Promise.resolve((${answer})(params)).then((result) => setTimeout(() =>
    window.__JUCE__.backend.emitByBackend('__juce__complete',
      JSON.stringify({ promiseId: resultId, result: result === undefined ? null : result })), 0));
} } } };`;
}

async function fixtureResource(path) {
  const file = normalize(join(fixtureFolder, path.slice(fixturePrefix.length)));
  if (!file.startsWith(fixtureFolder)) return null;
  const type = file.endsWith('.html') ? 'text/html' : file.endsWith('.json') ? 'application/json' : 'text/javascript';
  return readFile(file).then((body) => ({ mimeType: type, body }), () => null);
}

export class View {
  constructor(context, page, harness, startUrl, profile) {
    this.context = context;
    this.profile = profile;
    this.page = page;
    this.harness = harness;
    this.startUrl = startUrl;
    // Requests in flight, by request, with when each began: settling waits on them.
    this.inFlight = new Map();
    const done = (request) => this.inFlight.delete(request);
    page.on('request', (request) => this.inFlight.set(request, Date.now()));
    page.on('requestfinished', done);
    page.on('requestfailed', done);
  }

  // Waits until no request has been in flight for quietMs.
  async networkQuiet(quietMs = 500) {
    const end = Date.now() + waitLimitMs;
    let quietSince = Date.now();
    for (;;) {
      if (this.inFlight.size > 0) quietSince = Date.now();
      else if (Date.now() - quietSince >= quietMs) return;
      if (Date.now() >= end)
        throw new Error(`requests still in flight after ${waitLimitMs / 1000} s: ${[...this.inFlight.keys()].map((request) => request.url()).join(', ')}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // Waits until the start page has taken away its cover and shows the face.
  uncovered() {
    return this.until(() => !document.documentElement.classList.contains('face-pending'));
  }

  // Opens a path under the resource root ("fixtures/..." for the test pages), or the editor's start page,
  // once it has loaded, artwork and all.
  async open(path) {
    await this.page.goto(path === undefined ? this.startUrl : root + path);
  }

  // With a fake native function: the argument lists of the page's calls so far.
  nativeCalls() { return this.page.evaluate(() => window.__nativeCalls); }

  // Runs fn in the page until it returns something truthy.
  async until(fn, arg) {
    try {
      const handle = await this.page.waitForFunction(fn, arg, { polling: 20, timeout: waitLimitMs });
      return await handle.jsonValue();
    } catch (error) {
      if (error.name !== 'TimeoutError') throw error;
      throw new Error(`not true in the page within ${waitLimitMs / 1000} s: ${described(fn)}`);
    }
  }
}

// Opens a view for the test t and closes it, with its profile, when the test ends.
//   harness: the page's resources and, without fakeNative, its native calls.
//   fakeNative: a function (arguments) => reply, run inside the page in place of the native side.
export async function openView(t, { harness, fakeNative, viewport = { width: 1280, height: 478 } }) {
  const profile = await mkdtemp(join(tmpdir(), 'marivelt-page-profile-'));
  const home = await privateHome();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.MARIVELT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: false,
    args: chromiumFlags,
    viewport,
    env: home.environment,
  });
  // Loads, waits and actions take what they take on a loaded machine, up to the deadline of a wait.
  context.setDefaultTimeout(waitLimitMs);
  t.after(async () => {
    await withDeadline(context.close(), 'close the browser').catch(() => {});
    await rm(profile, { recursive: true, force: true });
    await home.remove();
  });

  // Nothing leaves the machine: only the resource root is answered.
  await context.route('**/*', async (route) => {
    const url = route.request().url();
    if (!url.startsWith(root)) return route.abort('blockedbyclient');
    const path = url.slice(root.length - 1);
    const found = path.startsWith('/' + fixturePrefix) ? await fixtureResource(path.slice(1).split('?')[0])
                                                      : await harness.resource(path);
    if (!found) return route.abort('failed');
    return route.fulfill({ status: 200, contentType: found.mimeType, body: found.body });
  });

  await context.addInitScript(fakeNative ? postToFake(fakeNative.toString()) : postToHarness);
  for (const script of harness.scripts) await context.addInitScript(script);

  const page = context.pages()[0] ?? await context.newPage();
  // An evaluation waits as long as the promises it awaits in the page (fonts, knob art): it ends at the
  // deadline too.
  const evaluate = page.evaluate.bind(page);
  page.evaluate = (fn, arg) => withDeadline(evaluate(fn, arg), fn);
  if (!fakeNative) {
    // Nothing awaits a post's answer: a harness that stops answering fails the test's own waits.
    await context.exposeBinding('__marivelt_post', (source, message) => { harness.post(message).catch(() => {}); });
    harness.onEvaluate((script) => page.evaluate(script).catch(() => {}));
  }
  const startUrl = harness.startUrl ? root + harness.startUrl.slice(editorRoot.length) : root;
  return new View(context, page, harness, startUrl, profile);
}
