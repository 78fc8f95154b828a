// The page bridge on the editor's start page against the real processor and dispatcher: what the face's
// controls, wheels, switches and keys send, what the host sees of it, and what the page takes back
// from the poll.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openEditor, sent, callCount, eventually } from './lib/editor.js';
import { centreOf } from './lib/face.js';
import { startHarness } from './lib/harness.js';
import { openView, root } from './lib/view.js';

const control = (name) => `[data-control="${name}"]`;
const faceValue = (view, name) => view.page.evaluate((selector) => Number(document.querySelector(selector).getAttribute('aria-valuenow')), control(name));
const sets = async (harness, id, since = 0) => (await sent(harness, 'set', since)).filter((args) => args[1] === id).map((args) => args[2]);

// The init reply as the dispatcher gives it, for parameter ranges and choices.
const initReply = (view) => view.page.evaluate(async () => (await import(new URL('juce/index.js', document.baseURI).href)).getNativeFunction('marivelt')('init'));
const choiceValue = (init, id, choice) => {
  const entry = init.parameters.find((parameter) => parameter.id === id);
  return (entry.choices.indexOf(choice) - entry.min) / (entry.max - entry.min);
};
const plainValue = (init, id, plain) => {
  const entry = init.parameters.find((parameter) => parameter.id === id);
  return (plain - entry.min) / (entry.max - entry.min);
};

// A vertical drag on a face control, in screen pixels, ending with the button up.
async function drag(view, selector, dy, steps = 8) {
  const [x, y] = await centreOf(view, selector);
  await view.page.mouse.move(x, y);
  await view.page.mouse.down();
  await view.page.mouse.move(x, y + dy, { steps });
  await view.page.mouse.up();
}

// Once every call the page has sent is answered (or its answer lost) and the page has run the answers.
async function answered(harness, view) {
  await eventually(async () => {
    const kinds = (await harness.log()).map((entry) => entry.kind);
    return kinds.filter((kind) => kind === 'call').length === kinds.filter((kind) => kind !== 'call').length;
  });
  await view.page.evaluate(() => 0);
}

// On a paused clock: the page writes Output 20, then the host moves the parameter to 0.9.
async function hostMovesWhatThePageWrote(t) {
  const { harness, view } = await openEditor(t, { before: (v) => v.page.clock.install() });
  const clock = view.page.clock;
  await clock.pauseAt(Date.now() + 2000);
  await answered(harness, view);

  const since = await callCount(harness);
  await view.page.evaluate(() => window.Engine.set('Output', 20));
  await clock.runFor(30);
  assert.ok(await eventually(async () => (await sets(harness, 'volume', since)).length));
  await harness.setParam('volume', 0.9);
  return { harness, view, clock };
}

test('a polled value waits 180 ms after the page wrote it', async (t) => {
  const { harness, view, clock } = await hostMovesWhatThePageWrote(t);
  // Host MIDI lights a key in the reply that the page applies, which tells when an apply happened.
  await harness.blocks(2, [[0x90, 60, 100]]);
  await clock.runFor(70);
  await view.until(() => document.querySelector('#keys .key[data-note="60"]').getAttribute('aria-pressed') === 'true');
  assert.equal(await faceValue(view, 'Output'), 20, '100 ms after the write, the page keeps its value');

  // The key lets go only in replies to polls sent from 200 ms on: on a busy machine a poll sent
  // within the guard may come back once the clock has passed it, and shows nothing about the guard.
  await clock.runFor(100);
  await answered(harness, view);
  await harness.blocks(2, [[0x80, 60, 0]]);
  await clock.runFor(70);
  await view.until(() => document.querySelector('#keys .key[data-note="60"]').getAttribute('aria-pressed') === 'false');
  const output = await faceValue(view, 'Output');
  assert.ok(Math.abs(output - 90) < 1e-4, `past 180 ms after the write, the poll sets it (${output})`);
});

test('a report held back while the page wrote the value sets it once the guard is over, though it only repeats', async (t) => {
  const { harness, view, clock } = await hostMovesWhatThePageWrote(t);
  await clock.runFor(70);
  await answered(harness, view);
  assert.equal(await faceValue(view, 'Output'), 20, 'within the guard the page keeps its value');

  // Nothing changes from here: every later poll brings the report already seen.
  for (let poll = 0; poll < 5; ++poll) {
    await clock.runFor(70);
    await answered(harness, view);
  }
  const output = await faceValue(view, 'Output');
  assert.ok(Math.abs(output - 90) < 1e-4, `after the guard a repeated report sets it (${output})`);
});

test('a drag of an effect knob is one gesture; a drag that ends between flushes sends "end" before its last "set"', async (t) => {
  const { harness, view } = await openEditor(t, { before: (v) => v.page.clock.install() });
  const clock = view.page.clock;
  await clock.pauseAt(Date.now() + 2000);
  await harness.gestures({ clear: true });
  const since = await callCount(harness);

  const [x, y] = await centreOf(view, control('Delay'));
  await view.page.mouse.move(x, y);
  await view.page.mouse.down();
  await view.page.mouse.move(x, y - 20, { steps: 4 });
  await clock.runFor(30);
  await view.page.mouse.move(x, y - 40, { steps: 4 });
  await view.page.mouse.up();
  const calls = async () => (await harness.calls()).slice(since).filter((args) => args[0] !== 'snapshot');
  const beforeFlush = await eventually(async () => { const c = await calls(); return c.some((args) => args[0] === 'end') && c; });
  await clock.runFor(30);
  const all = await eventually(async () => { const c = await calls(); return c.length >= 4 && c; });

  assert.deepEqual(beforeFlush.map((args) => args[0] + ' ' + args[1]), ['begin mDelayMix', 'set mDelayMix', 'end mDelayMix']);
  assert.deepEqual(all.slice(3).map((args) => args[0] + ' ' + args[1]), ['set mDelayMix'], 'one "set" per flush, the newest');
  assert.ok(all[3][2] > all[1][2]);
  const gestures = (await harness.gestures()).filter((entry) => entry.id === 'mDelayMix').map((entry) => entry.kind);
  assert.deepEqual(gestures, ['begin', 'value', 'end', 'begin', 'value', 'end']);
  assert.ok(Math.abs((await harness.param('mDelayMix')).value - all[3][2]) < 1e-6);
});

test('effect knobs bind by the variant\'s captions', async (t) => {
  const { harness, view } = await openEditor(t);
  const init = await initReply(view);
  const cases = [
    // module parameter, variant, control -> parameter it drives
    ['mDriveModel', 'tube', { Drive: 'mDriveA', 'Drive tone': 'mDriveB', 'Drive mix': 'mDriveMix' }],
    ['mDriveModel', 'compress', { Drive: 'mDriveB', 'Drive tone': 'mDriveA', 'Drive mix': 'mDriveMix' }],
    ['mVibeModel', 'phaser', { Vibe: 'mVibeMix', 'Vibe depth': 'mVibeA', 'Vibe rate': 'mVibeB' }],
    ['mVibeModel', 'chorus', { 'Vibe depth': 'mVibeB', 'Vibe rate': 'mVibeA' }],
    ['mSpaceModel', 'room', { Space: 'mSpaceB', 'Space size': 'mSpaceA', 'Space mix': 'mSpaceMix' }],
  ];
  for (const [model, variant, expected] of cases) {
    await harness.setParam(model, choiceValue(init, model, variant));
    const small = Object.entries(expected).filter(([name]) => name.includes(' '));
    await view.until((pairs) => pairs.every(([name, id]) => document.querySelector(`[data-control="${name}"]`).dataset.param === id), small);
    for (const [name, id] of Object.entries(expected)) {
      const since = await callCount(harness);
      await view.page.evaluate((n) => window.Engine.set(n, 37), name);
      const written = await eventually(async () => (await sent(harness, 'set', since)).map((args) => args[1]).join());
      assert.equal(written, id, `${variant}: ${name}`);
    }
  }
});

test('Chop Rate lands on its six divisions from the face, the rack and the Advanced panel', async (t) => {
  const { harness, view } = await openEditor(t, { path: 'fixtures/unlocked.html?design=3' });
  const divisions = [0, 0.2, 0.4, 0.6, 0.8, 1];
  const readouts = await view.page.evaluate(() => [0, 9, 10, 33, 50, 70, 90, 100].map((v) => window.Engine.readout('Chop rate', v)));
  assert.deepEqual(readouts, ['1/1', '1/1', '1/2', '1/4', '1/8', '1/16', '1/32', '1/32']);

  await drag(view, control('Chop rate'), -60);
  const fromFace = await eventually(async () => { const values = await sets(harness, 'mChopA'); return values.length && values; });
  assert.ok(fromFace && fromFace.every((v) => divisions.includes(v)), String(fromFace));
  const shown = await faceValue(view, 'Chop rate');
  assert.ok(divisions.some((v) => Math.abs(v * 100 - shown) < 1e-4), String(shown));

  // The rack on the Advanced panel's Effects tab.
  await view.page.click(control('Advanced'));
  await view.page.click('#advanced [data-page="2"]');
  await view.until(() => document.querySelector('.module-card[data-module="Chop"] .module-more'));
  await view.page.click('.module-card[data-module="Chop"] .module-more');
  const rackKnob = '.module-detail .module-knob[data-module="Chop"][data-key="A"]';
  await view.until((selector) => document.querySelector(selector), rackKnob);
  const since = await callCount(harness);
  await drag(view, rackKnob, -25, 10);
  const fromRack = await eventually(async () => { const values = await sets(harness, 'mChopA', since); return values.length && values; });
  assert.ok(fromRack && fromRack.every((v) => divisions.includes(v)), String(fromRack));
  const stored = (await harness.param('mChopA')).value;
  assert.ok(divisions.some((v) => Math.abs(v - stored) < 1e-6), String(stored));
});

test('the Glide switch toggles between off and the last glide mode', async (t) => {
  const { harness, view } = await openEditor(t);
  const init = await initReply(view);
  const glideOn = () => view.page.getAttribute(control('Glide'), 'aria-checked');
  await harness.setParam('glideMode', choiceValue(init, 'glideMode', 'legato'));
  await view.until((selector) => document.querySelector(selector).getAttribute('aria-checked') === 'true', control('Glide'));
  await view.page.click(control('Glide'));
  await view.until((selector) => document.querySelector(selector).getAttribute('aria-checked') === 'false', control('Glide'));
  await view.page.click(control('Glide'));
  await view.until((selector) => document.querySelector(selector).getAttribute('aria-checked') === 'true', control('Glide'));
  // The switch shows its new state at once; its write follows with the next frame.
  const writes = await eventually(async () => { const values = await sets(harness, 'glideMode'); return values.length >= 2 && values; });
  assert.deepEqual(writes, [0, choiceValue(init, 'glideMode', 'legato')]);
  assert.equal(await glideOn(), 'true');
});

test('the wheels write their parameters: the pitch wheel springs back, the modulation wheel stays', async (t) => {
  const { harness, view } = await openEditor(t);
  const init = await initReply(view);
  await drag(view, control('Pitch wheel'), -40);
  const bends = await eventually(async () => {
    const values = await sets(harness, 'pitchWheel');
    return values.at(-1) === 0.5 && values;
  });
  assert.ok(bends && Math.max(...bends) > 0.6, String(bends));
  assert.equal(bends.at(-1), 0.5);
  assert.equal((await harness.param('pitchWheel')).value, 0.5);

  await drag(view, control('Modulation wheel'), -40);
  // Read with each look: a poll from before the drag may still show its value once its 180 ms are over.
  // A polled value comes back as the processor keeps it, in single precision.
  const mods = await eventually(async () => {
    const values = await sets(harness, 'modWheel');
    return Math.abs(values.at(-1) * 100 - (await faceValue(view, 'Modulation wheel'))) < 1e-4 && values;
  });
  assert.ok(mods && mods.at(-1) > 0.1, String(mods));
  assert.ok(Math.abs((await harness.param('modWheel')).value - mods.at(-1)) < 1e-6);

  // Host MIDI wheels and the wheel parameters show together.
  await harness.blocks(1, [[0xb0, 1, 127]]);
  await view.until((selector) => document.querySelector(selector).getAttribute('aria-valuenow') === '100', control('Modulation wheel'));

  await harness.setParam('bendRange', plainValue(init, 'bendRange', 12));
  await view.until(() => window.Engine.readout('Pitch wheel', 100) === '+12 st');
  assert.deepEqual(await view.page.evaluate(() => [50, 0, 62.5].map((v) => window.Engine.readout('Pitch wheel', v))), ['0 st', '-12 st', '+3 st']);
});

test('page keys: one note per note however many holders; host notes light keys; blur lets go', async (t) => {
  const { harness, view } = await openEditor(t);
  // The page's MIDI calls since a mark, once there are as many as expected.
  const midi = (since, count) => eventually(async () => {
    const calls = (await sent(harness, 'midi', since)).map((args) => args.slice(1));
    return calls.length >= count && calls;
  });
  let since = await callCount(harness);
  await view.page.evaluate(() => {
    window.Engine.noteOn('a', 60);
    window.Engine.noteOn('b', 60);
    window.Engine.noteOff('a');
  });
  assert.deepEqual(await midi(since, 1), [[144, 60, 100]]);
  await view.page.evaluate(() => {
    window.Engine.noteOff('b');
    window.Engine.noteOn('a', 62);
    window.Engine.noteOn('a', 64);
  });
  assert.deepEqual(await midi(since, 5), [[144, 60, 100], [128, 60, 0], [144, 62, 100], [128, 62, 0], [144, 64, 100]]);

  await harness.blocks(2, [[0x91, 67, 90]]);
  const lit = () => view.page.evaluate(() => [...document.querySelectorAll('#keys .key[aria-pressed="true"]')].map((key) => Number(key.dataset.note)));
  await view.until(() => document.querySelector('#keys .key[data-note="67"]').getAttribute('aria-pressed') === 'true');
  assert.deepEqual(await lit(), [64, 67]);

  // A key held by the pointer sounds; a blur lets go of every note the page holds.
  since = await callCount(harness);
  const [x, y] = await centreOf(view, '#keys .key[data-note="72"]');
  await view.page.mouse.move(x, y);
  await view.page.mouse.down();
  assert.deepEqual(await midi(since, 1), [[144, 72, 100]]);
  assert.ok((await harness.blocks(8)).level > 0);
  await view.page.evaluate(() => window.dispatchEvent(new Event('blur')));
  assert.ok(await eventually(async () => (await sent(harness, 'release', since)).length));
  await harness.blocks(1, [[0x81, 67, 0]]);
  await view.until(() => document.querySelectorAll('#keys .key[aria-pressed="true"]').length === 0);
  await view.page.mouse.up();
});

// The face shows as it stands once its cover's time has run out, however far the bridge has come: a key
// pressed before the bridge took over sounds from its first block, and its release ends it.
test('a key held before the bridge takes over sounds once it does', async (t) => {
  const harness = await startHarness(t);
  const view = await openView(t, { harness });
  // The bridge's start is held before it sets window.Engine.
  let letThrough;
  const held = new Promise((resolve) => { letThrough = resolve; });
  await view.page.route('**/labels-complete.json', async (route) => { await held; await route.fallback(); });
  await view.open();
  await view.until(() => window.MariveltView !== undefined && document.readyState === 'complete');
  // What the cover's time limit does.
  await view.page.evaluate(() => document.documentElement.classList.remove('face-pending'));

  const [x, y] = await centreOf(view, '#keys .key[data-note="60"]');
  await view.page.mouse.move(x, y);
  await view.page.mouse.down();
  assert.equal(await view.page.evaluate(() => window.Engine), undefined);
  const since = await callCount(harness);
  letThrough();
  await view.until(() => window.Engine !== undefined);
  assert.ok(await eventually(async () => (await sent(harness, 'midi', since)).length));
  assert.ok((await harness.blocks(1)).level > 0, 'the held key sounds in the next block');
  await view.page.mouse.up();
  assert.deepEqual(await eventually(async () => {
    const calls = (await sent(harness, 'midi', since)).map((args) => args.slice(1));
    return calls.length >= 2 && calls;
  }), [[144, 60, 100], [128, 60, 0]]);
});

test('module power: the dot switches Mix off and back, half travel when the dot never switched it off', async (t) => {
  const { harness, view } = await openEditor(t);
  await harness.setParam('mLofiMix', 0.0004);
  await view.until((selector) => Number(document.querySelector(selector).getAttribute('aria-valuenow')) < 0.1, control('Lofi'));
  // Each press is sent before the next: presses within one flush would send only the newest value.
  // And a poll sent after it has been applied (the next poll goes out only then): a slow reply from
  // before the press may otherwise come back once its 180 ms are over and turn the dot back.
  const pollsAfterLastSet = async () => {
    const calls = await harness.calls();
    const at = calls.findLastIndex((args) => args[0] === 'set' && args[1] === 'mLofiMix');
    return calls.slice(at + 1).filter((args) => args[0] === 'snapshot').length;
  };
  for (let press = 1; press <= 3; ++press) {
    await view.page.evaluate(() => window.MariveltModulePower('Lofi'));
    await eventually(async () => (await sets(harness, 'mLofiMix')).length === press);
    assert.ok(await eventually(async () => (await pollsAfterLastSet()) >= 2));
  }
  assert.deepEqual(await sets(harness, 'mLofiMix'), [0.5, 0, 0.5]);
  assert.equal((await harness.param('mLofiMix')).value, 0.5);
});

test('the grip asks for at least 640 pixels of width', async (t) => {
  const { harness, view } = await openEditor(t);
  const box = await view.page.locator('.resize-grip').boundingBox();
  assert.deepEqual([box.width, box.height, await view.page.getAttribute('.resize-grip', 'aria-label')], [22, 22, 'Resize plugin window']);
  await view.page.mouse.move(box.x + 11, box.y + 11);
  await view.page.mouse.down();
  await view.page.mouse.move(box.x - 300, box.y + 11, { steps: 3 });
  await view.page.mouse.move(box.x - 1000, box.y + 11, { steps: 3 });
  await view.page.mouse.up();
  const widths = await eventually(async () => {
    const asked = (await sent(harness, 'resize')).map((args) => args[1]);
    return asked.at(-1) === 640 && asked;
  });
  assert.ok(widths && widths.every((width) => width >= 640), String(widths));
  // The editor clamps further.
  assert.deepEqual(await eventually(async () => { const size = await harness.size(); return size.width === 1024 && size; }), { width: 1024, height: 383 });
});

test('under the edition marker the Advanced button shows the note and the panel stays shut', async (t) => {
  const { view } = await openEditor(t);
  const state = () => view.page.evaluate(() => ({
    note: document.querySelector('.edition-note.visible')?.textContent ?? null,
    hidden: document.getElementById('advanced').hidden,
    shown: getComputedStyle(document.getElementById('advanced')).display !== 'none',
  }));
  await view.page.click(control('Advanced'));
  assert.deepEqual(await state(), { note: 'Advanced editing belongs to the full edition.', hidden: true, shown: false });
  // The note sits right of the button, its middle on the button's middle.
  const [button, note] = await Promise.all([view.page.locator(control('Advanced')).boundingBox(), view.page.locator('.edition-note').boundingBox()]);
  const scale = 1280 / 2048;
  assert.ok(Math.abs(note.x - (button.x + button.width + 16 * scale)) < 1.5, JSON.stringify([button, note]));
  assert.ok(Math.abs(note.y + note.height / 2 - (button.y + button.height / 2)) < 1.5);

  await view.page.keyboard.press('Escape');
  assert.equal((await state()).note, null);
  await view.page.focus(control('Advanced'));
  await view.page.keyboard.press('Enter');
  assert.equal((await state()).note, 'Advanced editing belongs to the full edition.');
  await view.page.mouse.click(300, 450);
  assert.equal((await state()).note, null);

  // Whatever else asks, the panel stays shut.
  await view.page.evaluate(() => { document.getElementById('advanced').hidden = false; });
  assert.equal((await state()).hidden, true);
});

test('Space on a focused control is the host\'s: consumed, and the focus dropped', async (t) => {
  const { harness, view } = await openEditor(t);
  await view.page.focus(control('Glide'));
  const since = await callCount(harness);
  await view.page.keyboard.press('Space');
  assert.equal(await view.page.evaluate(() => document.activeElement === document.body), true);
  // A press it let through would toggle Glide: a later write is the first to arrive.
  await view.page.evaluate(() => window.Engine.set('Time', 30));
  const written = await eventually(async () => (await sent(harness, 'set', since)).map((args) => args[1]).join());
  assert.equal(written, 'glide');
});

test('a poll whose reply is lost is given up after a second and polling goes on', async (t) => {
  const { harness, view } = await openEditor(t, { before: (v) => v.page.clock.install() });
  const clock = view.page.clock;
  await clock.pauseAt(Date.now() + 2000);
  const snapshotCalls = async () => (await harness.calls()).filter(([command]) => command === 'snapshot').length;
  // With the clock stopped, every call out is answered: the next poll is the one whose reply is lost.
  await answered(harness, view);
  await harness.dropNextCompletion();
  await clock.runFor(70);
  await eventually(async () => (await harness.log()).some((entry) => entry.kind === 'dropped'));
  const lostAt = await snapshotCalls();

  // Up to 980 ms after the lost poll went out none follows it; by 1050 ms one does, and then more.
  for (let step = 0; step < 13; ++step) await clock.runFor(70);
  assert.equal(await snapshotCalls(), lostAt, 'no poll while the lost one may still come back');
  await clock.runFor(140);
  await answered(harness, view);
  assert.ok((await snapshotCalls()) > lostAt, 'a poll after the lost one was given up');
  for (let polls = 0; polls < 3; ++polls) {
    const seen = await snapshotCalls();
    await clock.runFor(70);
    await answered(harness, view);
    assert.ok((await snapshotCalls()) > seen, 'polling goes on');
  }
});

// The vintage skin of a knob target: its image's and hit area's turn, whether its own canvases are
// hidden, and whether it wears the skin at all.
const skinOf = (view, selector) => view.page.evaluate((s) => {
  const target = document.querySelector(s);
  const image = target.querySelector(':scope > img.vintage-knob');
  const canvases = [...target.querySelectorAll(':scope > canvas')];
  const hit = target.querySelector('.knob-hit');
  return {
    image: image && [new URL(image.src).pathname, image.getAttribute('aria-hidden'), image.draggable, target.classList.contains('heritage-knob')],
    turn: image && image.style.transform,
    hitTurn: hit && image ? hit.style.transform === image.style.transform : null,
    canvasesHidden: canvases.length ? canvases.every((canvas) => canvas.style.visibility === 'hidden') : null,
  };
}, selector);

test('the vintage knob skin: on face, Advanced and rack knobs, turned by the value, canvases back when it goes', async (t) => {
  // The bridge brings the skin in after this file, which it fetches once the processor answered: on a
  // busy machine the rack may be built first. Held until then, the rack is always built first. Drive's
  // Mix off the middle, where the skin starts a knob, shows whether the skin takes the rack's value.
  const rackFirst = async (view) => {
    await view.harness.setParam('mDriveMix', 0.75);
    await view.page.route('**/labels-complete.json', async (route) => {
      await view.page.evaluate(() => window.MariveltModulesReady.then(() => true));
      await route.fallback();
    });
  };
  const { view } = await openEditor(t, { path: 'fixtures/unlocked.html?design=3&knob=vintage', before: rackFirst });
  await view.page.evaluate(() => window.HeritageKnob.ready.catch(() => {}));
  await view.until(() => document.querySelector(`[data-control="Output"] > img.vintage-knob`));
  const image = ['/assets/vintage/knob.png', 'true', false, true];
  const output = control('Output');
  assert.deepEqual((await skinOf(view, output)).image, image);
  assert.equal((await skinOf(view, output)).canvasesHidden, true);

  // -135° + value × 2.7°, the value clamped to 0..100 and 50 when it is not a number.
  const turns = [['20', 'rotate(-81deg)'], ['150', 'rotate(135deg)'], ['-5', 'rotate(-135deg)'], ['loud', 'rotate(0deg)'], ['100', 'rotate(135deg)']];
  for (const [value, turn] of turns) {
    await view.page.evaluate(([s, v]) => document.querySelector(s).setAttribute('aria-valuenow', v), [output, value]);
    await view.until(([s, expected]) => document.querySelector(s + ' > img.vintage-knob').style.transform === expected, [output, turn]);
    assert.notEqual((await skinOf(view, output)).hitTurn, false, `the hit area turns with the image at ${value}`);
  }
  await view.page.evaluate(() => window.Engine.set('Output', 30));
  await view.until((s) => document.querySelector(s + ' > img.vintage-knob').style.transform === 'rotate(-54deg)', output);

  // An Advanced knob, mounted by the panel after the skin came in.
  await view.page.click(control('Advanced'));
  const advancedKnob = '#advanced .adv-knob[aria-label="Cutoff"]';
  await view.until((s) => document.querySelector(s), advancedKnob);
  const advanced = await skinOf(view, advancedKnob);
  assert.deepEqual(advanced.image, image);
  const cutoff = await view.page.evaluate((s) => Number(document.querySelector(s).getAttribute('aria-valuenow')), advancedKnob);
  assert.equal(advanced.turn, `rotate(${-135 + cutoff * 2.7}deg)`);

  // A rack knob has no value element: it follows the values the rack gives it.
  await view.page.click('#advanced [data-page="2"]');
  const rackKnob = '.module-card .module-knob[data-module="Drive"][data-key="Mix"]';
  await view.until((s) => document.querySelector(s), rackKnob);
  const rackSkin = await skinOf(view, rackKnob);
  assert.deepEqual(rackSkin.image, image);
  // Built before the skin came in, it is turned to its value at once, before the rack sets one.
  const mix = await view.page.evaluate((s) => Number(document.querySelector(s).getAttribute('aria-valuenow')), rackKnob);
  assert.equal(mix, 7.5);
  const rackAngle = Number(/^rotate\((.*)deg\)$/.exec(rackSkin.turn)?.[1]);
  assert.ok(Math.abs(rackAngle - (-135 + mix * 10 * 2.7)) < 0.01, `turned to ${rackSkin.turn} at Mix ${mix}`);
  const rackTurns = await view.page.evaluate((s) => {
    const knob = document.querySelector(s);
    return [40, 'x', 120].map((value) => { window.HeritageKnob.setValue(knob, value); return knob.querySelector('img.vintage-knob').style.transform; });
  }, rackKnob);
  assert.deepEqual(rackTurns, ['rotate(-27deg)', 'rotate(0deg)', 'rotate(135deg)']);

  // Unmounted, the knob shows its own drawing again.
  const restored = await view.page.evaluate((s) => {
    const target = document.querySelector(s);
    window.HeritageKnob.unmount(target);
    return [target.querySelector('img.vintage-knob'), [...target.querySelectorAll(':scope > canvas')].map((canvas) => canvas.style.visibility)];
  }, output);
  assert.equal(restored[0], null);
  assert.ok(restored[1].length && restored[1].every((visibility) => visibility === ''), JSON.stringify(restored[1]));
});

test('the caption font option sets the rack\'s caption and value fonts, and only those', async (t) => {
  const fonts = (view) => view.page.evaluate(() => {
    // What the rack's detail face inherits.
    const style = getComputedStyle(document.getElementById('advanced'));
    const own = document.documentElement.style;
    return {
      caption: style.getPropertyValue('--fx-caption-font').trim(),
      value: style.getPropertyValue('--fx-value-font').trim(),
      switch: style.getPropertyValue('--fx-switch-font').trim(),
      others: [...own].filter((name) => !name.startsWith('--fx-')),
      bodyShown: getComputedStyle(document.body).display !== 'none',
    };
  });
  const standard = 'Futura, MariveltPanel, Arial';
  const cases = [
    ['Courier New|Georgia', 'Courier New,MariveltPanel,Arial', 'Georgia,MariveltPanel,Arial'],
    ['Georgia', 'Georgia,MariveltPanel,Arial', standard],
    // Hostile values end inside the variable or nowhere: no other property, no rule.
    ['x;} body { display: none } :root { --fx-value-font: red', standard, standard],
    // The open quote runs to the end of the value: one odd family name, nothing more.
    ['a"; color: red; b', 'a"; color: red; b,MariveltPanel,Arial', standard],
    ['Georgia|x) } * { display: none', 'Georgia,MariveltPanel,Arial', standard],
  ];
  const { view } = await openEditor(t, { path: 'fixtures/unlocked.html?design=3' });
  for (const [option, caption, value] of cases) {
    await view.open('fixtures/unlocked.html?design=3&fxfont=' + encodeURIComponent(option));
    await view.until(() => window.Engine);
    assert.deepEqual(await fonts(view), { caption, value, switch: standard, others: [], bodyShown: true }, option);
  }
});

// A fake native function whose init reply waits until the page's window.answerInit() is called.
const heldInit = ([command]) => {
  const snapshot = { values: {}, preset: 0, name: 'ONLY', level: 0, held: [], bend: 8192, mod: 0 };
  if (command === 'snapshot') return snapshot;
  if (command !== 'init') return null;
  const init = { ...snapshot, parameters: [], moduleLabels: {}, effects: [], presets: [{ name: 'Only', category: 'Keys', rating: 0 }] };
  return new Promise((resolve) => { window.answerInit = () => resolve(init); });
};
// Run at document start: window.coverState() tells what the page shows, and window.atUncover is what
// it showed the moment the cover went.
const watchCover = () => {
  window.coverState = () => ({
    covered: document.documentElement.classList.contains('face-pending')
      || getComputedStyle(document.body ?? document.documentElement).visibility === 'hidden',
    preset: document.querySelector('.control.preset select')?.selectedOptions[0]?.textContent ?? '',
    viewSwitchMoved: document.querySelector('.shared-view-toggle') !== null,
    background: getComputedStyle(document.documentElement).backgroundColor,
  });
  // The holds the page's scripts put on the cover, each marked settled once it has, and whether the
  // bridge (native.js, which holds it for the first snapshot) put it there.
  window.coverHolds = [];
  let view;
  Object.defineProperty(window, 'MariveltView', { configurable: true, get: () => view, set: (value) => {
    const hold = value.holdCover;
    value.holdCover = (promise) => {
      const entry = { fromBridge: /\/native\.js/.test(new Error().stack), settled: false };
      window.coverHolds.push(entry);
      const settle = () => { entry.settled = true; };
      Promise.resolve(promise).then(settle, settle);
      hold(promise);
    };
    view = value;
  } });
  const watch = new MutationObserver(() => {
    if (document.documentElement.classList.contains('face-pending')) return;
    window.atUncover = window.coverState();
    watch.disconnect();
  });
  watch.observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
};
const coverState = (view) => view.page.evaluate(() => window.coverState());
const loadedAskingForInit = (view) =>
  view.until(() => document.readyState === 'complete' && window.__nativeCalls.some(([command]) => command === 'init'));

test('the start page shows only its background until the first snapshot has filled the face, then the face complete', async (t) => {
  const harness = await startHarness(t, { pageOnly: true });
  // The processor's first answer comes late, as it may in a loaded host; the cover's limit never comes.
  const view = await openView(t, { harness, fakeNative: heldInit });
  await view.context.addInitScript(() => { window.MariveltCoverClock = { setTimeout: () => 0 }; });
  await view.context.addInitScript(watchCover);
  await view.page.goto(root + 'marivelt-live.html?design=3', { waitUntil: 'commit' });
  // Once everything else the cover waits for is in, and the frames it lets pass after that have passed.
  await loadedAskingForInit(view);
  await view.until(() => window.coverHolds.length > 0 && window.coverHolds.every((hold) => hold.fromBridge || hold.settled));
  await view.page.evaluate(() => document.fonts.ready.then(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))));
  const before = await coverState(view);
  assert.deepEqual([before.covered, before.background], [true, 'rgb(16, 17, 15)']);

  await view.page.evaluate(() => window.answerInit());
  assert.deepEqual(await view.until(() => window.atUncover),
                   { covered: false, preset: 'Only', viewSwitchMoved: true, background: 'rgb(16, 17, 15)' });
});

test('without a first snapshot the face shows as it stands once the cover has waited 20 s', async (t) => {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, { harness, fakeNative: heldInit });
  await view.context.addInitScript(watchCover);
  const clock = view.page.clock;
  await clock.install();
  await clock.pauseAt(Date.now() + 1000);
  await view.page.goto(root + 'marivelt-live.html?design=3', { waitUntil: 'commit' });
  await loadedAskingForInit(view);
  await clock.runFor(19900);
  assert.equal((await coverState(view)).covered, true, 'covered just before the limit');
  await clock.runFor(200);
  const shown = await view.until(() => window.atUncover);
  assert.deepEqual([shown.covered, shown.preset], [false, '']);
});
