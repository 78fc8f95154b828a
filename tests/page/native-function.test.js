// The page's native function against the real editor and processor.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startHarness } from './lib/harness.js';
import { openView } from './lib/view.js';

async function pollingPage(t, page = 'fixtures/poll.html') {
  const harness = await startHarness(t);
  const view = await openView(t, { harness });
  await view.open(page);
  if (page.includes('poll=off')) await view.until(() => window.initReply !== undefined);
  else await view.until(() => window.polls >= 1);
  return { harness, view };
}

test('a "set" from the page reaches the host inside a gesture of its own', async (t) => {
  const { harness, view } = await pollingPage(t);
  await harness.gestures({ clear: true });
  const reply = await view.page.evaluate(() => window.call('set', 'cutoff', 0.25));

  assert.equal(reply.values.cutoff, 0.25);
  const cutoff = (await harness.gestures()).filter((entry) => entry.id === 'cutoff');
  assert.deepEqual(cutoff.map((entry) => entry.kind), ['begin', 'value', 'end']);
  assert.equal((await harness.param('cutoff')).value, 0.25);
});

test('a note played from the page sounds in the next blocks and shows in the polled snapshot', async (t) => {
  const { harness, view } = await pollingPage(t);
  await view.page.evaluate(() => window.call('midi', 144, 60, 100));
  const sounding = await harness.blocks(8);
  assert.ok(sounding.level > 0 && sounding.peak > 0, JSON.stringify(sounding));
  await view.until(() => window.lastSnapshot.held.includes(60));

  await view.page.evaluate(() => window.call('release'));
  await harness.blocks(1);
  await view.until(() => window.lastSnapshot.held.length === 0);
});

test('host MIDI shows in the page\'s next poll', async (t) => {
  const { harness, view } = await pollingPage(t);
  await harness.blocks(2, [[0x91, 67, 90], [0xb1, 1, 77]]);
  const seen = await view.until(() => window.lastSnapshot.held.includes(67) && window.lastSnapshot);
  assert.equal(seen.mod, 77);
});

test('a program change and a resize from the page land after their replies', async (t) => {
  const { harness, view } = await pollingPage(t);
  const generation = await view.page.evaluate(() => window.initReply.generation);
  assert.equal(await view.page.evaluate(() => window.call('preset', 3)), null);
  const seen = await view.until(() => window.lastSnapshot.preset === 3 && window.lastSnapshot);
  assert.equal(seen.generation, generation + 1);
  assert.equal(seen.name, (await view.page.evaluate(() => window.initReply.presets[3].name)));

  await view.page.evaluate(() => window.call('resize', 900));
  await view.page.evaluate(() => window.call('snapshot'));
  assert.deepEqual(await harness.size(), { width: 1024, height: 383 });
});

test('closing the editor ends the drag the page left open', async (t) => {
  const { harness, view } = await pollingPage(t);
  await view.page.evaluate(() => window.call('begin', 'mDelayMix'));
  await harness.closeEditor();
  const delayMix = (await harness.gestures()).filter((entry) => entry.id === 'mDelayMix');
  assert.deepEqual(delayMix.map((entry) => entry.kind), ['begin', 'end']);
});

test('user presets saved from the page go to the folder the harness points at', async (t) => {
  const folder = await mkdtemp(join(tmpdir(), 'marivelt-user-data-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  const { harness, view } = await pollingPage(t);
  assert.equal(await harness.userFolder(folder), true);

  assert.deepEqual(await view.page.evaluate(() => window.call('saveUser', '  Page Saved  ')), { saved: true });
  assert.deepEqual(await readdir(join(folder, 'User')), ['Page Saved.marivelt']);
  await view.page.evaluate(() => window.call('rate', 1, 'Page Saved'));
  const presets = await view.page.evaluate(() => window.call('init').then((reply) => reply.presets));
  assert.deepEqual(presets.at(-1), { name: 'Page Saved', category: 'User', rating: 1 });
});

test('a snapshot like the one before resolves with the value parsed for it, not parsed again', async (t) => {
  const { view } = await pollingPage(t, 'fixtures/poll.html?poll=off');
  const seen = await view.page.evaluate(async () => {
    const first = await window.call('snapshot');
    const parse = JSON.parse;
    let parses = 0;
    JSON.parse = (...args) => { parses += 1; return parse(...args); };
    try {
      const again = await window.call('snapshot');
      return { same: again === first, parses };
    } finally {
      JSON.parse = parse;
    }
  });
  assert.deepEqual(seen, { same: true, parses: 0 });
});
