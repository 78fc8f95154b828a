// The harness itself: the page's requests reach the real resource provider, its calls the real
// editor, and the answers come back the way the web view delivers them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { startHarness } from './lib/harness.js';
import { openView } from './lib/view.js';

test('the fixture page says "init" once, then polls, all seen in the harness log', async (t) => {
  const harness = await startHarness(t);
  const view = await openView(t, { harness });
  await view.open('fixtures/poll.html');
  await view.until(() => window.polls >= 3);

  const commands = (await harness.calls()).map((params) => params[0]);
  assert.equal(commands[0], 'init');
  assert.ok(commands.slice(1).length >= 3);
  assert.ok(commands.slice(1).every((command) => command === 'snapshot'), commands.join());
  const log = await harness.log();
  assert.ok(log.some((entry) => entry.kind === 'completion'));
});

test('the start page comes from the page archive with the edition marker, run with the start-up scripts', async (t) => {
  const harness = await startHarness(t);
  assert.equal(harness.startUrl, 'juce://juce.backend/marivelt-live.html?design=3');
  const view = await openView(t, { harness });
  await view.open();
  assert.equal(view.page.url(), 'https://juce.backend/marivelt-live.html?design=3');
  const seen = await view.page.evaluate(() => ({
    lite: document.documentElement.classList.contains('marivelt-lite'),
    edition: window.MariveltZaza,
    functions: window.__JUCE__.initialisationData.__juce__functions,
    instrument: document.querySelector('main#instrument') !== null,
  }));
  assert.deepEqual(seen, { lite: true, edition: true, functions: ['marivelt'], instrument: true });
});

test('a path the archive lacks fails as a network error, and nothing outside the root is reached', async (t) => {
  const harness = await startHarness(t);
  const view = await openView(t, { harness });
  await view.open('fixtures/poll.html');
  const outcomes = await view.page.evaluate(async () => {
    const attempt = (url) => fetch(url).then((response) => response.status, () => 'failed');
    return [await attempt('../juce/index.js'), await attempt('no-such-file.js'), await attempt('https://example.invalid/')];
  });
  assert.deepEqual(outcomes, [200, 'failed', 'failed']);
});

test('a dropped completion leaves its call waiting while later calls are answered', async (t) => {
  const harness = await startHarness(t);
  const view = await openView(t, { harness });
  await view.open('fixtures/poll.html?poll=off');
  await view.until(() => window.initReply);

  await harness.dropNextCompletion();
  await view.page.evaluate(() => {
    window.first = 'waiting';
    window.call('first').then(() => { window.first = 'answered'; });
  });
  await view.page.evaluate(() => window.call('second'));
  assert.equal(await view.page.evaluate(() => window.first), 'waiting');
  assert.ok((await harness.log()).some((entry) => entry.kind === 'dropped'));
});

test('local storage survives a reload in the view\'s own profile', async (t) => {
  const harness = await startHarness(t);
  const view = await openView(t, { harness });
  await view.open('fixtures/poll.html');
  await view.page.evaluate(() => localStorage.setItem('marivelt-live-state-v1', '{"kept":true}'));
  await view.page.reload();
  assert.equal(await view.page.evaluate(() => localStorage.getItem('marivelt-live-state-v1')), '{"kept":true}');
});

test('a page-only view answers the native function inside the page, without a processor', async (t) => {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, { harness, fakeNative: ([command]) => (command === 'init' ? { presets: [] } : { level: 0.5 }) });
  await view.open('fixtures/poll.html');
  await view.until(() => window.polls >= 2);

  assert.deepEqual(await view.page.evaluate(() => [window.initReply, window.lastSnapshot]), [{ presets: [] }, { level: 0.5 }]);
  const calls = await view.nativeCalls();
  assert.deepEqual(calls[0], ['init']);
  assert.deepEqual(calls[1], ['snapshot']);
});

// A process's environment, from /proc.
async function environmentOf(pid) {
  const entries = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0').filter(Boolean);
  return Object.fromEntries(entries.map((entry) => [entry.slice(0, entry.indexOf('=')), entry.slice(entry.indexOf('=') + 1)]));
}

test('the harness and the browser write into homes of their own, not into the home of whoever runs the tests', async (t) => {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, { harness, fakeNative: () => null });
  // The browser's main process, found by its profile (its helpers run with an emptied environment).
  const browsers = [];
  for (const pid of (await readdir('/proc')).filter((name) => /^\d+$/.test(name))) {
    const commandLine = await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '');
    if (commandLine.includes(view.profile) && !commandLine.includes('--type=')) browsers.push(pid);
  }
  assert.equal(browsers.length, 1, 'the browser is found by its profile');

  for (const pid of [harness.child.pid, ...browsers]) {
    const environment = await environmentOf(pid);
    const home = environment.HOME;
    assert.ok(home.startsWith(tmpdir() + '/') && home !== process.env.HOME, `${pid}: ${home}`);
    for (const name of ['XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME'])
      assert.ok(environment[name]?.startsWith(home + '/'), `${pid}: ${name} ${environment[name]}`);
  }
});
