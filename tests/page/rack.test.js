// The effect-module rack on a fixture page: the design-3 face with the Advanced panel open on its
// Effects tab (the edition lock is off here) and a stand-in bridge that records the rack's writes and
// bypass calls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { startHarness } from './lib/harness.js';
import { openView, root } from './lib/view.js';
import { shownShares } from './lib/face.js';

const screenshots = process.env.MARIVELT_SCREENSHOTS || new URL('../../build/tests/screenshots/', import.meta.url).pathname;

async function openRack(t, { before } = {}) {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, { harness });
  if (before) await before(view);
  await view.page.goto(root + 'fixtures/advanced.html?design=3', { waitUntil: 'domcontentloaded' });
  await view.until(() => window.MariveltModulesReady !== undefined);
  if (await view.page.evaluate(() => window.MariveltModulesReady) !== null) await view.page.evaluate(() => window.showRack());
  return view;
}

const run = (view, fn, arg) => view.page.evaluate(fn, arg);
const writes = (view) => run(view, () => window.writes.splice(0));
const knob = (module, key, where = '.module-card') => `${where} .module-knob[data-module="${module}"][data-key="${key}"]`;
const knobValue = (view, selector) => run(view, (s) => Number(document.querySelector(s).getAttribute('aria-valuenow')), selector);
const readout = (view, selector) => run(view, (s) => document.querySelector(s).closest('.module-knob-area').querySelector('output').textContent, selector);
const openDetail = (view, module) => run(view, (m) => document.querySelector(`.module-card[data-module="${m}"] .module-more`).click(), module);

async function centre(view, selector) {
  const box = await view.page.locator(selector).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

test('a rack knob drags 0.062 per pixel (0.008 with Shift), clamps and turns back at once; keys and double click step it', async (t) => {
  const view = await openRack(t);
  const mix = knob('Drive', 'Mix');
  await run(view, () => window.rack.applyValues('Drive', { Mix: 9.5 }));
  assert.deepEqual(await writes(view), [], 'a pushed value is not written back');

  const [x, y] = await centre(view, mix);
  const mouse = view.page.mouse;
  await mouse.move(x, y);
  await mouse.down();
  await mouse.move(x, y - 50, { steps: 5 });
  assert.equal(await knobValue(view, mix), 10);
  await mouse.move(x, y - 42);
  assert.equal(await knobValue(view, mix), 9.5, 'aria value is shown with two decimals of 9.504');
  const last = (await writes(view)).at(-1);
  assert.deepEqual([last[0], last[1]], ['Drive', 'Mix']);
  assert.ok(Math.abs(last[2] - 9.504) < 1e-9, `back 8 pixels gives 9.504, not ${last[2]}`);
  await view.page.keyboard.down('Shift');
  await mouse.move(x, y - 50);
  await view.page.keyboard.up('Shift');
  await mouse.up();
  const fine = (await writes(view)).at(-1)[2];
  assert.ok(Math.abs(fine - (9.504 + 0.064)) < 1e-9, `8 pixels with Shift move 0.064: ${fine}`);

  const keyCases = [
    [9.95, 'ArrowUp', 10], [5, 'ArrowRight', 5.1], [5, 'ArrowDown', 4.9], [5, 'ArrowLeft', 4.9], [5, 'Shift+ArrowUp', 5.01],
    [0.05, 'ArrowDown', 0], [3, 'End', 10], [3, 'Home', 0],
  ];
  for (const [from, key, to] of keyCases) {
    await run(view, (v) => window.rack.applyValues('Lofi', { Mix: v }), from);
    await view.page.focus(knob('Lofi', 'Mix'));
    await view.page.keyboard.press(key);
    assert.deepEqual(await writes(view), [['Lofi', 'Mix', to]], `${key} from ${from}`);
  }
  // The panel stays open: the keys went no further than the knob.
  assert.equal(await run(view, () => document.getElementById('advanced').hidden), false);

  await view.page.dblclick(knob('Lofi', 'Mix'));
  assert.deepEqual(await writes(view), [['Lofi', 'Mix', 5]]);
  await view.page.dblclick(knob('Lofi', 'Mix'));
  assert.deepEqual(await writes(view), [], 'setting the stored value writes nothing');
});

test('readouts: Mix with its prefix, Chop rate divisions and pitch in semitones', async (t) => {
  const view = await openRack(t);
  assert.equal(await readout(view, knob('Space', 'Mix')), '5.0');
  assert.equal(await run(view, () => getComputedStyle(document.querySelector('.module-card output'), '::before').content), '"Mix "');

  await run(view, () => window.rack.applyMetadata('Chop', { labelsByModel: [{ A: 'rate', B: 'depth', C: '', D: '', E: '', F: '', S1: '', S2: '', Sel: '' }] }));
  await openDetail(view, 'Chop');
  const rate = knob('Chop', 'A', '.module-detail');
  for (const [v, shown] of [[0, '1/1'], [0.99, '1/1'], [1, '1/2'], [2.99, '1/2'], [3, '1/4'], [8.99, '1/16'], [9, '1/32'], [10, '1/32']]) {
    await run(view, (value) => window.rack.applyValues('Chop', { A: value }), v);
    assert.equal(await readout(view, rate), shown, `Chop rate at ${v}`);
    assert.equal(await run(view, (s) => document.querySelector(s).getAttribute('aria-valuetext'), rate), shown);
  }

  await run(view, () => window.rack.applyMetadata('Delay', { labelsByModel: [{ A: 'pitch', B: 'time', C: '', D: '', E: '', F: '', S1: '', S2: '', Sel: '' }] }));
  await openDetail(view, 'Delay');
  const pitch = knob('Delay', 'A', '.module-detail');
  for (const [v, shown, spoken] of [[0, '-12', '-12 semitones'], [5, '0', '0 semitones'], [10, '+12', '+12 semitones'], [5.21, '+1', '+1 semitones']]) {
    await run(view, (value) => window.rack.applyValues('Delay', { A: value }), v);
    assert.equal(await readout(view, pitch), shown, `pitch at ${v}`);
    assert.equal(await run(view, (s) => document.querySelector(s).getAttribute('aria-valuetext'), pitch), spoken);
  }
  assert.equal(await readout(view, knob('Delay', 'B', '.module-detail')), '5.0');
});

test('the model menu: placement inside the panel, keys, outside press, and a pick writes only a new model', async (t) => {
  const view = await openRack(t);
  const button = '.module-card[data-module="Delay"] .module-model';
  await view.page.click(button);
  const menu = await run(view, (b) => {
    const m = document.querySelector('.module-menu');
    const button = document.querySelector(b);
    const plane = document.getElementById('instrument').getBoundingClientRect();
    const s = plane.width / 2048;
    const own = button.getBoundingClientRect();
    const panel = document.getElementById('advanced').getBoundingClientRect();
    const keys = document.getElementById('keys').getBoundingClientRect();
    const limit = Math.min(panel.bottom + 24 * s, keys.top - 8 * s);
    return {
      parent: m.parentElement.id, label: m.getAttribute('aria-label'), expanded: button.getAttribute('aria-expanded'),
      entries: [...m.children].map((e) => [e.textContent, e.getAttribute('aria-checked')]),
      focused: document.activeElement.textContent,
      left: parseFloat(m.style.left), expectedLeft: (own.left - plane.left) / s,
      top: parseFloat(m.style.top),
      expectedTop: Math.max((panel.top - plane.top) / s + 6, Math.min((own.bottom - plane.top) / s + 5, (limit - plane.top) / s - m.offsetHeight)),
      maxHeight: parseFloat(m.style.maxHeight), expectedMaxHeight: (limit - panel.top) / s - 12,
      bottomOnScreen: m.getBoundingClientRect().bottom, limit,
    };
  }, button);
  assert.equal(menu.parent, 'instrument');
  assert.equal(menu.label, 'Delay model choices');
  assert.equal(menu.expanded, 'true');
  assert.deepEqual(menu.entries, [['Digital', 'true'], ['Tape', 'false'], ['BBD', 'false'], ['Pitch', 'false']]);
  assert.equal(menu.focused, 'Digital');
  assert.ok(Math.abs(menu.left - menu.expectedLeft) < 0.01);
  assert.ok(Math.abs(menu.top - menu.expectedTop) < 0.01, `top ${menu.top} against ${menu.expectedTop}`);
  assert.ok(Math.abs(menu.maxHeight - menu.expectedMaxHeight) < 0.01);
  assert.ok(menu.bottomOnScreen <= menu.limit + 0.5, 'the menu ends above the keyboard');

  const focusedAfter = async (key) => {
    await view.page.keyboard.press(key);
    return run(view, () => document.activeElement.textContent);
  };
  assert.equal(await focusedAfter('ArrowUp'), 'Pitch', 'ArrowUp wraps to the last entry');
  assert.equal(await focusedAfter('ArrowDown'), 'Digital', 'ArrowDown wraps to the first');
  assert.equal(await focusedAfter('End'), 'Pitch');
  assert.equal(await focusedAfter('Home'), 'Digital');
  await view.page.keyboard.press('Escape');
  assert.deepEqual(await run(view, (b) => ({
    open: document.querySelectorAll('.module-menu').length, focus: document.activeElement === document.querySelector(b),
    expanded: document.querySelector(b).getAttribute('aria-expanded'), panel: document.getElementById('advanced').hidden,
  }), button), { open: 0, focus: true, expanded: 'false', panel: false }, 'Escape closes the menu alone');

  await view.page.click(button);
  await view.page.mouse.click(5, 5);
  assert.equal(await run(view, () => document.querySelectorAll('.module-menu').length), 0, 'an outside press closes it');
  await view.page.click(button);
  await view.page.setViewportSize({ width: 1200, height: 448 });
  await view.until(() => document.querySelectorAll('.module-menu').length === 0); // a resize closes it
  await view.page.setViewportSize({ width: 1280, height: 478 });

  await view.page.click(button);
  await view.page.click('.module-menu-item >> text=Digital');
  assert.deepEqual(await writes(view), [], 'the current model writes nothing');
  await view.page.click(button);
  await view.page.click('.module-menu-item >> text=BBD');
  assert.deepEqual(await writes(view), [['Delay', 'Model', 2]]);
  assert.deepEqual(await run(view, (b) => [document.querySelector(b).textContent, document.activeElement === document.querySelector(b)], button), ['BBD', true]);
});

test('labels are title-cased with their fixed forms', async (t) => {
  const view = await openRack(t);
  const labels = ['bbd', 'eq', 'op amp', 'jun-6', 'bl-20', 'hp', 'lp', 'bp', 'ping pong', 'ping-pong', 'multi filter', '1 voice', 'low_cut x2', 'Eq'];
  await run(view, (models) => window.rack.applyMetadata('Scan', { models }), labels);
  await view.page.click('.module-card[data-module="Scan"] .module-model');
  assert.deepEqual(await run(view, () => [...document.querySelectorAll('.module-menu-item')].map((e) => e.textContent)),
    ['BBD', 'EQ', 'OP Amp', 'Jun-6', 'BL-20', 'HP', 'LP', 'BP', 'Ping-Pong', 'Ping-Pong', 'Multi Filter', '1 Voice', 'Low_cut X2', 'Eq']);
});

test('labels, captions and choices with markup reach the page as text', async (t) => {
  const view = await openRack(t);
  const markup = '<img src=x onerror="window.injected=1">';
  await run(view, (m) => window.rack.applyMetadata('Lofi', {
    models: [m], selectorChoices: [m], labelsByModel: [{ A: m, B: '', C: '', D: '', E: '', F: '', S1: m, S2: '', Sel: m }],
  }), markup);
  await openDetail(view, 'Lofi');
  await view.page.click('.module-detail .detail-switches .module-model');
  const seen = await run(view, () => ({
    images: document.querySelectorAll('#advanced img:not(.adv-logo), .module-menu img').length,
    injected: window.injected === 1,
    texts: [document.querySelector('[data-model-for="Lofi"]').textContent, document.querySelector('.detail-parameter > .detail-caption').textContent,
      document.querySelector('.module-menu-item').textContent],
  }));
  assert.deepEqual(seen, { images: 0, injected: false, texts: ['<Img Src=X Onerror="Window.Injected=1">', '<Img Src=X Onerror="Window.Injected=1">', '<Img Src=X Onerror="Window.Injected=1">'] });
});

test('metadata replaces lists, moves a model beyond a shorter list to its last item, and names unknown modules', async (t) => {
  const view = await openRack(t);
  await run(view, () => window.rack.applyValues('Vibe', { Model: 5 }));
  await run(view, () => window.rack.applyMetadata('Vibe', { models: ['chorus', 'phaser', 'pan'] }));
  assert.deepEqual(await writes(view), [['Vibe', 'Model', 2]]);
  assert.equal(await run(view, () => document.querySelector('[data-model-for="Vibe"]').textContent), 'Pan');
  await run(view, () => window.rack.applyMetadata('Vibe', { models: ['chorus', 'phaser', 'pan'] }));
  assert.deepEqual(await writes(view), [], 'a model within the list stays');

  assert.equal(await run(view, () => { try { window.rack.applyMetadata('Wobble', {}); return 'accepted'; } catch (e) { return e.message; } }), 'Unknown module');
  await run(view, () => window.rack.applyValues('Wobble', { Mix: 1 }));
  assert.deepEqual(await writes(view), []);
});

test('bypass dots call the bridge only; without it they toggle On themselves', async (t) => {
  const view = await openRack(t);
  const dot = '.module-card[data-module="Grain"] .module-power';
  await view.page.click(dot);
  assert.deepEqual(await run(view, () => window.powers), ['Grain']);
  assert.deepEqual(await writes(view), []);
  assert.equal(await run(view, (d) => document.querySelector(d).getAttribute('aria-pressed'), dot), 'false', 'the dot waits for the bridge');
  await run(view, () => window.rack.applyValues('Grain', { On: true }));
  assert.deepEqual(await run(view, (d) => [document.querySelector(d).getAttribute('aria-pressed'), document.querySelector(d).getAttribute('aria-label')], dot), ['true', 'Grain On']);

  await run(view, () => { delete window.MariveltModulePower; });
  await view.page.click(dot);
  assert.deepEqual(await writes(view), [['Grain', 'On', false]]);
  assert.equal(await run(view, (d) => document.querySelector(d).getAttribute('aria-pressed'), dot), 'false');
});

test('detail faces follow the variant labels; a push rebuilds one only for Model, S1, S2 or Sel', async (t) => {
  const view = await openRack(t);
  const face = () => run(view, () => {
    const detail = document.querySelector('.module-detail');
    return {
      knobs: [...detail.querySelectorAll('.detail-parameters .module-knob')].map((k) => k.getAttribute('aria-label')),
      captions: [...detail.querySelectorAll('.detail-parameter > .detail-caption')].map((c) => c.textContent),
      switches: [...detail.querySelectorAll('.detail-switch')].map((s) => [s.getAttribute('aria-label'), s.textContent, s.closest('.under-knob') !== null]),
      selector: [...detail.querySelectorAll('.detail-switches .module-model')].map((s) => [s.getAttribute('aria-label'), s.textContent]),
    };
  });

  // Without label metadata: the data file's placeholder captions.
  await openDetail(view, 'Drive');
  assert.deepEqual(await face(), {
    knobs: ['Drive A', 'Drive B', 'Drive C', 'Drive D', 'Drive E', 'Drive F'], captions: ['A', 'B', 'C', 'D', 'E', 'F'],
    switches: [['Drive S1', 'Off', false], ['Drive S2', 'Off', false]], selector: [['Drive Sel', 'Choice 1']],
  });
  assert.deepEqual(await run(view, () => {
    const panel = document.getElementById('advanced');
    return [panel.dataset.detail, panel.style.backgroundSize, panel.style.getPropertyValue('--detail-plate'),
      document.querySelector('.module-rack').hidden, document.querySelector('.module-back').hidden, document.querySelector('.module-state-note').hidden];
  }), ['true', '100% 106%', 'url("assets/module-redesign/detail-amber.png")', true, false, true]);
  await view.page.click('.module-detail .module-model[aria-label="Drive Sel"]');
  assert.deepEqual(await run(view, () => [...document.querySelectorAll('.module-menu-item')].map((e) => e.textContent)), ['Choice 1', 'Choice 2', 'Choice 3']);
  await view.page.click('.module-menu-item >> text=Choice 3');
  assert.deepEqual(await writes(view), [['Drive', 'Sel', 2]]);
  await view.page.click('.module-detail .detail-switch[aria-label="Drive S2"]');
  assert.deepEqual(await writes(view), [['Drive', 'S2', true]]);
  await view.page.click('.module-back');
  assert.deepEqual(await run(view, () => {
    const panel = document.getElementById('advanced');
    return [panel.dataset.detail, panel.style.backgroundSize, panel.style.getPropertyValue('--detail-plate'), document.querySelector('.module-rack').hidden,
      document.querySelector('.module-state-note').hidden, document.querySelector('.module-detail').hidden];
  }), ['', '100% 100%', '', false, false, true]);

  const labels = (knobs, s1, s2, sel) => ({ A: knobs[0], B: knobs[1], C: knobs[2], D: knobs[3], E: knobs[4], F: knobs[5], S1: s1, S2: s2, Sel: sel });
  await run(view, (entry) => window.rack.applyMetadata('Chop', { labelsByModel: [entry] }), labels(['rate', 'depth', 'gate', 'swing', 'mix', 'smear'], '', 'triplet', ''));
  await openDetail(view, 'Chop');
  assert.deepEqual(await face(), {
    knobs: ['Chop rate', 'Chop depth', 'Chop gate', 'Chop swing', 'Chop mix', 'Chop smear'], captions: ['Rate', 'Depth', 'Gate', 'Swing', 'Mix', 'Smear'],
    switches: [['Chop triplet', 'Off', true]], selector: [],
  });
  assert.equal(await run(view, () => document.querySelector('.under-knob').parentElement.querySelector('.module-knob').getAttribute('aria-label')), 'Chop rate');

  await run(view, (entries) => window.rack.applyMetadata('Lofi', { labelsByModel: entries, selectorChoices: ['8 bit', 'sp-12'] }), [
    labels(['bits', 'rate', 'noise', 'drive', '', 'tone'], 'dither', '', 'mode'), labels(['wow', 'flutter', '', '', '', ''], '', '', '')]);
  await openDetail(view, 'Lofi');
  const lofi = await face();
  assert.deepEqual(lofi.captions, ['Bits', 'Rate', 'Noise', 'Drive', 'Tone'], 'the sample variant hides knob E');
  assert.deepEqual(lofi.selector, [['Lofi mode', '8 Bit']]);
  await run(view, () => window.rack.applyValues('Lofi', { Sel: 4 }));
  assert.deepEqual((await face()).selector, [['Lofi mode', 'Choice 5']], 'an index beyond the items');

  const marked = () => run(view, () => { document.querySelector('.module-detail .detail-parameter').dataset.seen = 'yes'; });
  const rebuilt = () => run(view, () => document.querySelector('.module-detail .detail-parameter').dataset.seen !== 'yes');
  await marked();
  await run(view, () => window.rack.applyValues('Lofi', { A: 7, Mix: 2, On: true }));
  assert.equal(await rebuilt(), false, 'knob values and On only repaint');
  assert.equal(await readout(view, knob('Lofi', 'A', '.module-detail')), '7.0');
  for (const change of [{ S1: true }, { S2: true }, { Sel: 1 }, { Model: 1 }]) {
    await marked();
    await run(view, (values) => window.rack.applyValues('Lofi', values), change);
    assert.equal(await rebuilt(), true, `rebuilt for ${Object.keys(change)[0]}`);
  }
  assert.deepEqual((await face()).captions, ['Wow', 'Flutter']);
  assert.deepEqual(await writes(view), [], 'pushes never write');

  // Leaving by a tab: the state note shows only for the Effects tab.
  await view.page.evaluate(() => document.querySelector('#advanced [data-page="0"]').click());
  assert.deepEqual(await run(view, () => [document.querySelector('.module-detail').hidden, document.querySelector('.module-state-note').hidden]), [true, true]);
});

test('mount and unmount keep the rack and an open detail consistent', async (t) => {
  const view = await openRack(t);
  await openDetail(view, 'Grain');
  assert.equal(await run(view, () => document.getElementById('advanced').style.backgroundSize), '100% 106%');
  await run(view, () => window.rack.unmount());
  assert.deepEqual(await run(view, () => {
    const panel = document.getElementById('advanced');
    return [document.querySelector('.module-rack'), panel.dataset.detail, panel.style.getPropertyValue('--detail-plate'), panel.style.backgroundSize,
      document.querySelector('.module-detail').hidden, document.querySelector('.module-back').hidden, document.querySelector('.module-state-note').hidden];
  }), [null, '', '', '100% 100%', true, true, true]);
  await run(view, () => window.rack.applyValues('Grain', { Mix: 3 }));
  await run(view, () => window.rack.mount(document.getElementById('advanced')));
  assert.deepEqual(await run(view, () => [document.querySelector('.module-rack').hidden, document.querySelector('.module-state-note').hidden,
    document.querySelector('.module-card[data-module="Grain"] output').textContent]), [false, false, '3.0']);
});

test('a rack that cannot load its data resolves to null and keeps the error', async (t) => {
  const view = await openRack(t, { before: (v) => v.context.route('**/module-review-data.json', (route) => route.abort('failed')) });
  assert.deepEqual(await run(view, async () => [await window.MariveltModulesReady, String(window.MariveltModulesFailed)]), [null, 'TypeError: Failed to fetch']);
});

test('the panel\'s tabs and their lettering stay in the head, clear of the rack\'s note and back button', async (t) => {
  const view = await openRack(t);
  await run(view, () => document.fonts.ready);
  const layout = () => run(view, () => {
    const box = (element) => { const r = element.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const shown = (selector) => { const element = document.querySelector(selector); return element && !element.hidden ? box(element) : null; };
    return {
      head: box(document.querySelector('#advanced .adv-head')),
      tabs: [...document.querySelectorAll('#advanced [data-page]')].map((tab) => ({ tab: box(tab), lettering: box(tab.querySelector('svg') || tab) })),
      rackItems: [shown('.module-state-note'), shown('.module-back')].filter(Boolean),
    };
  });
  const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  for (const state of ['cards', 'detail']) {
    if (state === 'detail') await openDetail(view, 'Delay');
    const { head, tabs, rackItems } = await layout();
    assert.equal(rackItems.length, 1, `${state}: the note or the back button shows`);
    for (const { tab, lettering } of tabs) {
      assert.ok(inside(lettering, tab), `${state}: lettering ${JSON.stringify(lettering)} inside its tab ${JSON.stringify(tab)}`);
      assert.ok(tab.top >= head.top - 0.5 && tab.bottom <= head.bottom + 0.5, `${state}: tab ${JSON.stringify(tab)} within the head's height ${JSON.stringify(head)}`);
      for (const item of rackItems) assert.ok(apart(tab, item), `${state}: tab ${JSON.stringify(tab)} clear of ${JSON.stringify(item)}`);
    }
  }
});

test('screenshots of the rack and a detail face show every card, knob and model menu', async (t) => {
  const view = await openRack(t);
  await run(view, () => window.HeritageKnob.ready);
  await run(view, () => document.fonts.ready);
  await view.page.waitForTimeout(500);
  await mkdir(screenshots, { recursive: true });
  // Each part named by its module, with the share of it that shows (lib/face.js).
  const parts = async (selector) => {
    const modules = await run(view, (s) => [...document.querySelectorAll(s)].map((element) => element.closest('[data-module]')?.dataset.module ?? element.className), selector);
    const shares = await shownShares(view, selector);
    return { count: modules.length, hidden: modules.filter((module, i) => !(shares[i] > 0)) };
  };
  const knobsWithoutFilmstrip = (selector) => run(view, (s) => [...document.querySelectorAll(s)]
    .filter((knob) => !knob.classList.contains('heritage-knob') || knob.hasAttribute('data-heritage-error')).map((knob) => knob.dataset.key), selector);

  await view.page.screenshot({ path: screenshots + 'rack-effects.png' });
  assert.deepEqual(await run(view, () => [...document.querySelectorAll('.module-card')].map((card) => card.dataset.module)),
    ['Drive', 'Lofi', 'Chop', 'Vibe', 'Grain', 'Delay', 'Scan', 'Space']);
  for (const selector of ['.module-card', '.module-card .module-knob', '.module-card .module-model'])
    assert.deepEqual(await parts(selector), { count: 8, hidden: [] }, selector);
  assert.deepEqual(await knobsWithoutFilmstrip('.module-card .module-knob'), []);

  await openDetail(view, 'Delay');
  await view.page.waitForTimeout(500);
  await view.page.screenshot({ path: screenshots + 'rack-detail-delay.png' });
  const knobs = await parts('.module-detail .module-knob');
  assert.deepEqual(knobs, { count: 7, hidden: [] }, 'Mix and A to F on the Delay detail face');
  assert.deepEqual(await knobsWithoutFilmstrip('.module-detail .module-knob'), []);
  assert.deepEqual(await parts('.module-back'), { count: 1, hidden: [] });
});
