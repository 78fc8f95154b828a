// The Advanced panel on a fixture page with the edition lock off: the design-3 face, the rack and a
// stand-in bridge over the real processor's native function.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { startHarness } from './lib/harness.js';
import { openView, root } from './lib/view.js';
import { eventuallyPasses } from './lib/deadline.js';

const screenshots = process.env.MARIVELT_SCREENSHOTS || new URL('../../build/tests/screenshots/', import.meta.url).pathname;

async function openPanel(t, { rack = true, lettering, viewport } = {}) {
  const harness = await startHarness(t);
  const view = await openView(t, { harness, viewport });
  await view.page.goto(root + 'fixtures/advanced.html?design=3', { waitUntil: 'domcontentloaded' });
  await view.until(() => window.startBridge !== undefined);
  await view.page.evaluate((options) => window.startBridge(options), { rack, lettering });
  await view.page.evaluate(() => { document.getElementById('advanced').hidden = false; });
  return { harness, view };
}

const run = (view, fn, arg) => view.page.evaluate(fn, arg);
const tab = (view, index) => run(view, (i) => document.querySelector(`#advanced .adv-head [data-page="${i}"]`).click(), index);
const sent = (view) => run(view, () => window.bridge.sent.splice(0));
const fieldSelector = (id) => `.adv-field[data-id="${id}"]`;

async function centre(view, selector) {
  const box = await view.page.locator(selector).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

test('fields take their kind from the parameter list, with the panel captions or the parameter names', async (t) => {
  const { view } = await openPanel(t);
  for (const index of [0, 1]) {
    await tab(view, index);
    const problems = await run(view, () => {
      const found = [];
      for (const cell of document.querySelectorAll('.hardware-pages .adv-field')) {
        const entry = window.bridge.meta[cell.dataset.id];
        const kind = entry.boolean ? 'switch' : entry.choices.length && cell.dataset.id !== 'filtKbd' ? 'choice' : 'knob';
        if (!cell.classList.contains(kind)) found.push(`${cell.dataset.id} is not a ${kind}`);
      }
      return found;
    });
    assert.deepEqual(problems, [], `tab ${index}`);
  }
  const captions = await run(view, () => Object.fromEntries(['pmOscB', 'lfoSaw', 'lfoDiv', 'drive', 'masterTune', 'wmFilter', 'preview:Performance Time', 'uniVoices'].map((id) => {
    const cell = document.querySelector(`.adv-field[data-id="${id}"]`);
    return [id, cell && cell.querySelector('.adv-caption').getAttribute('aria-label')];
  })));
  assert.deepEqual(captions, {
    pmOscB: 'Poly Osc B', lfoSaw: 'LFO Saw', lfoDiv: 'LFO Division', drive: 'Drive', masterTune: 'Mst Tune', wmFilter: 'VCF',
    'preview:Performance Time': 'Time', uniVoices: 'Voices',
  });
  assert.deepEqual(await run(view, () => ['filtKbd', 'fxRouting', 'fxOn'].map((id) => document.querySelector(`.adv-field[data-id="${id}"]`)?.className)),
    [undefined, 'adv-field choice', 'adv-field switch'], 'only the shown tab is built');

  await tab(view, 0);
  assert.equal(await run(view, () => document.querySelector('.adv-field[data-id="filtKbd"]').className), 'adv-field knob', 'tracking is a knob despite its choices');
  await run(view, () => { delete window.bridge.meta.oscBFine; window.panel.renderAdvanced(); });
  assert.deepEqual(await run(view, () => [...document.querySelectorAll('[data-panel="Oscillators"] .adv-front .adv-field')].map((c) => c.dataset.id)),
    ['oscAFreq', 'oscBFreq', 'oscAPW'], 'a parameter the list does not hold gets no field');

  // Readouts: the processor's text with its unit, a placeholder's percentage, switches and choices.
  await tab(view, 1);
  const shown = await run(view, () => Object.fromEntries(['bendRange', 'preview:Aftertouch', 'fxOn', 'glideMode'].map((id) => {
    const cell = document.querySelector(`.adv-field[data-id="${id}"]`);
    return [id, (cell.querySelector('.adv-readout') || cell.querySelector('button')).textContent];
  })));
  const expected = await run(view, () => ({ bend: window.bridge.data.texts.bendRange + ' semi', glide: window.bridge.meta.glideMode.choices[Math.round(window.bridge.raw('glideMode'))] }));
  assert.deepEqual(shown, { bendRange: expected.bend, 'preview:Aftertouch': '50', fxOn: await run(view, () => (window.bridge.values.fxOn > 0.5 ? 'ON' : 'OFF')), glideMode: expected.glide });
});

test('an Advanced knob drags 0.003 per pixel from where it was pressed (0.0003 with Shift), steps by keys and resets to its default', async (t) => {
  const { view, harness } = await openPanel(t);
  const knob = `${fieldSelector('cutoff')} .adv-knob`;
  const press = async (shift) => {
    await run(view, () => { window.bridge.values.cutoff = 0.2; window.panel.updateFields(); });
    await sent(view);
    const [x, y] = await centre(view, knob);
    await view.page.mouse.move(x, y);
    await view.page.mouse.down();
    if (shift) await view.page.keyboard.down('Shift');
    await view.page.mouse.move(x, y - 100, { steps: 4 });
    if (shift) await view.page.keyboard.up('Shift');
    await view.page.mouse.up();
    return sent(view);
  };
  const calls = await press(false);
  assert.deepEqual(calls[0], ['begin', 'cutoff']);
  assert.deepEqual(calls.at(-1), ['end', 'cutoff']);
  assert.ok(Math.abs(calls.at(-2)[2] - 0.5) < 1e-9, `100 pixels from 0.2 writes 0.5: ${calls.at(-2)}`);
  assert.equal(await run(view, () => window.bridge.dragging.size), 0);
  const fine = await press(true);
  assert.ok(Math.abs(fine.at(-2)[2] - 0.23) < 1e-9, `with Shift, 0.23: ${fine.at(-2)}`);
  await eventuallyPasses(async () => {
    const gestures = (await harness.gestures()).filter((g) => g.id === 'cutoff').map((g) => g.kind);
    assert.deepEqual([gestures[0], gestures.filter((kind) => kind === 'begin').length, gestures.at(-1)], ['begin', 2, 'end']);
  });

  const steps = [['ArrowUp', 0.51], ['ArrowDown', 0.49], ['Shift+ArrowUp', 0.501], ['Shift+ArrowDown', 0.499], ['Home', 0], ['End', 1]];
  for (const [key, to] of steps) {
    await run(view, () => { window.bridge.values.cutoff = 0.5; });
    await view.page.focus(knob);
    await view.page.keyboard.press(key);
    const [call] = await sent(view);
    assert.equal(call[0], 'set');
    assert.ok(Math.abs(call[2] - to) < 1e-9, `${key}: ${call[2]}`);
  }
  await view.page.dblclick(knob);
  const defaults = await run(view, () => window.bridge.meta.cutoff.default);
  assert.deepEqual((await sent(view)).filter((c) => c[0] === 'set').at(-1), ['set', 'cutoff', defaults]);
  assert.equal(await run(view, () => document.querySelector('.adv-field[data-id="cutoff"] .adv-knob').getAttribute('aria-valuenow')), (defaults * 100).toFixed(2));
});

test('"+" swaps a panel\'s front grid for its detail area and "−" swaps it back', async (t) => {
  const { view } = await openPanel(t);
  const state = () => run(view, () => {
    const panel = document.querySelector('[data-panel="Filter"]');
    const more = panel.querySelector('.adv-more');
    return [panel.querySelector('.adv-front').hidden, panel.querySelector('.adv-detail').hidden, more.textContent, more.getAttribute('aria-expanded'), panel.classList.contains('open'), more.getAttribute('aria-label')];
  });
  assert.deepEqual(await state(), [false, true, '+', 'false', false, 'Filter additional controls']);
  await view.page.click('[data-panel="Filter"] .adv-more');
  assert.deepEqual(await state(), [true, false, '\u2212', 'true', true, 'Filter additional controls']);
  await view.page.click('[data-panel="Filter"] .adv-more');
  assert.deepEqual(await state(), [false, true, '+', 'false', false, 'Filter additional controls']);
  assert.equal(await run(view, () => document.querySelector('[data-panel="Amplifier"] .adv-more')), null, 'no detail, no button');
});

test('the mode menu opens above its box, below when the room above is short, and scrolls where neither fits', async (t) => {
  const { view } = await openPanel(t);
  const open = async (id) => {
    await view.page.click(`${fieldSelector(id)} .adv-choice`);
    return run(view, () => {
      const menu = document.querySelector('.adv-menu');
      const trigger = document.querySelector('[aria-expanded="true"].adv-choice').getBoundingClientRect();
      const box = menu.getBoundingClientRect();
      return {
        gapAbove: trigger.top - box.bottom, gapBelow: box.top - trigger.bottom, scrolls: menu.scrollHeight > menu.clientHeight + 1,
        natural: menu.scrollHeight + 2, roomAbove: trigger.top - 8, roomBelow: innerHeight - trigger.bottom - 8, height: box.height, left: box.left - trigger.left,
        compact: menu.classList.contains('compact'), label: menu.getAttribute('aria-label'),
        selected: [...menu.children].filter((b) => b.getAttribute('aria-selected') === 'true').map((b) => b.textContent),
        focused: document.activeElement.parentElement === menu ? document.activeElement.textContent : null,
      };
    });
  };
  await view.page.click('[data-panel="Filter"] .adv-more');
  const small = await open('filtRev');
  assert.ok(Math.abs(small.gapAbove - 4) < 0.5, `a short list stands 4 px above: ${JSON.stringify(small)}`);
  assert.ok(Math.abs(small.left) < 0.05, `its left edge on its box: ${JSON.stringify(small)}`);
  assert.deepEqual([small.compact, small.label, small.selected.length, small.focused], [false, 'Revision modes', 1, small.selected[0]]);
  await view.page.keyboard.press('Escape');
  assert.deepEqual(await run(view, () => [document.querySelectorAll('.adv-menu').length, document.activeElement.className, document.getElementById('advanced').hidden]),
    [0, 'adv-choice', false], 'Escape closes the menu, focuses its box and leaves the panel open');

  await tab(view, 1);
  await view.page.click('[data-panel="Modulation"] .adv-more');
  const tall = await open('lfoDiv');
  assert.ok(tall.compact);
  assert.ok(tall.natural > tall.roomAbove, 'the long list does not fit above');
  assert.ok(Math.abs(tall.gapBelow - 4) < 0.5, `it opens 4 px below: ${JSON.stringify(tall)}`);
  assert.equal(tall.scrolls, tall.roomBelow < 14 * 22, 'and scrolls when the room below is short too');
  const first = tall.focused;
  await view.page.keyboard.press('ArrowUp');
  const wrapped = await run(view, () => document.activeElement.textContent);
  assert.notEqual(wrapped, first);
  await view.page.mouse.click(3, 3);
  assert.equal(await run(view, () => document.querySelectorAll('.adv-menu').length), 0, 'a press outside closes it');

  // A short window: more room above than below keeps the list above, limited to that room.
  await view.page.setViewportSize({ width: 1280, height: 250 });
  const cramped = await open('lfoDiv');
  assert.ok(Math.abs(cramped.gapAbove - 4) < 0.5 && Math.abs(cramped.height - cramped.roomAbove) < 1 && cramped.scrolls, JSON.stringify(cramped));
  await view.page.click('.adv-menu > button:text-is("1/4")');
  const pick = await run(view, () => window.bridge.sent.filter((c) => c[1] === 'lfoDiv').at(-1));
  const index = await run(view, () => window.bridge.meta.lfoDiv.choices.indexOf('1/4'));
  assert.ok(index >= 0);
  assert.deepEqual(pick, ['set', 'lfoDiv', await run(view, (i) => window.bridge.setDiscrete('lfoDiv', i), index)]);
  assert.equal(await run(view, () => document.querySelector('.adv-field[data-id="lfoDiv"] .adv-choice').textContent), '1/4');
});

test('fallback effect faces: Mix, power, Chop Rate divisions and a pager of four', async (t) => {
  const { view, harness } = await openPanel(t, { rack: false });
  await tab(view, 2);
  const faces = await run(view, () => [...document.querySelectorAll('.adv-fx-face')].map((face) => face.dataset.module));
  assert.deepEqual(faces, ['Drive', 'Lofi', 'Chop', 'Vibe', 'Grain', 'Delay', 'Scan', 'Space']);
  await run(view, () => { window.bridge.values.mChopMix = 0.374; window.panel.updateFields(); });
  assert.equal(await run(view, () => document.querySelector('.adv-fx-face[data-module="Chop"] .adv-readout').textContent), '37');

  await view.page.click('.adv-fx-face[data-module="Chop"] .adv-fx-expand');
  const pager = () => run(view, () => {
    const face = document.querySelector('.adv-fx-face[data-module="Chop"]');
    return {
      count: face.querySelector('.adv-page-count').textContent,
      fields: [...face.querySelectorAll('.adv-fx-grid .adv-field')].map((c) => c.dataset.id),
      disabled: [...face.querySelectorAll('.adv-page')].map((b) => [b.getAttribute('aria-label'), b.disabled]),
    };
  });
  assert.deepEqual(await pager(), {
    count: '1 / 2', fields: ['mChopA', 'mChopB', 'mChopC', 'mChopD'],
    disabled: [['Chop previous parameters', true], ['Chop next parameters', false]],
  });
  await view.page.click('.adv-fx-face[data-module="Chop"] .adv-page[aria-label="Chop next parameters"]');
  assert.deepEqual(await pager(), {
    count: '2 / 2', fields: ['mChopE', 'mChopF', 'mChopS2', 'mChopModel'],
    disabled: [['Chop previous parameters', false], ['Chop next parameters', true]],
  });
  await view.page.click('.adv-fx-face[data-module="Chop"] .adv-page[aria-label="Chop previous parameters"]');
  for (const [v, division] of [[0, '1/1'], [0.09, '1/1'], [0.1, '1/2'], [0.5, '1/8'], [0.9, '1/32'], [1, '1/32']]) {
    await run(view, (value) => { window.bridge.values.mChopA = value; window.panel.updateFields(); }, v);
    assert.equal(await run(view, () => document.querySelector('.adv-field[data-id="mChopA"] .adv-readout').textContent), division, `rate at ${v}`);
  }

  // Power: Mix above zero is on; the dot toggles it and polls.
  await sent(view);
  await run(view, () => { window.bridge.values.mChopMix = 0.3; window.panel.setPowerDots(); });
  await view.page.click('.adv-fx-face[data-module="Chop"] .adv-fx-power');
  assert.deepEqual((await sent(view)).filter((c) => c[0] === 'set'), [['set', 'mChopMix', 0]]);
  assert.equal(await run(view, () => document.querySelector('.adv-fx-face[data-module="Chop"] .adv-fx-power').getAttribute('aria-pressed')), 'false');
  await eventuallyPasses(async () => assert.equal((await harness.param('mChopMix')).value, 0));
});

test('a variant changed elsewhere rebuilds the panel at the next apply; a value alone only refreshes it', async (t) => {
  const { view, harness } = await openPanel(t, { rack: false });
  await tab(view, 2);
  await view.page.click('.adv-fx-face[data-module="Delay"] .adv-fx-expand');
  const mark = () => run(view, () => { document.querySelector('.adv-fx-face[data-module="Delay"]').dataset.seen = 'yes'; });
  const rebuilt = () => run(view, () => document.querySelector('.adv-fx-face[data-module="Delay"]').dataset.seen !== 'yes');
  const picker = () => run(view, () => document.querySelector('.adv-fx-face[data-module="Delay"] .adv-fx-model').getAttribute('aria-label') + ': ' +
    document.querySelector('.adv-fx-face[data-module="Delay"] .adv-fx-model').dataset.inkCaption);

  await mark();
  await harness.setParam('mDelayB', 0.9);
  await run(view, () => window.bridge.poll());
  assert.equal(await rebuilt(), false);
  assert.equal(await run(view, () => document.querySelector('.adv-field[data-id="mDelayB"] .adv-knob').getAttribute('aria-valuenow')), '90.00');

  await harness.setParam('mDelayModel', 1);
  await run(view, () => window.bridge.poll());
  assert.equal(await rebuilt(), true);
  assert.equal(await picker(), 'Delay mode: Pitch');
  assert.equal(await run(view, () => document.querySelector('.adv-fx-face[data-module="Delay"]').classList.contains('expanded')), true, 'the face stays expanded');
});

test('captions take lettering from the caption atlas, then the given key, then "main:" in capitals, then any bank', async (t) => {
  // Real sheets, told apart by the box each entry cuts.
  const entry = (file, x) => ({ file, size: [1536, 1024], box: [x, 0, 110, 55] });
  const lettering = {
    captions: { 'OSC A': entry('labels-complete.png', 1) },
    atlas: {
      'synth:OSC A': entry('labels-synth.png', 2), 'synth:OSC B': entry('labels-synth.png', 3), 'main:OSC B': entry('labels-synth.png', 4),
      'main:PULSE': entry('labels-synth.png', 5), 'x:pulse': entry('labels-synth.png', 6), 'other:tune': entry('labels-synth.png', 7),
      'synth:OSCILLATORS': entry('labels-synth.png', 8),
    },
  };
  const { view } = await openPanel(t, { lettering });
  const drawn = await run(view, () => [...document.querySelectorAll('[data-panel="Oscillators"] .adv-title, [data-panel="Oscillators"] .adv-front .adv-caption'), document.querySelector('[data-panel="Filter"] .adv-caption')].map((caption) => {
    const image = caption.querySelector('image');
    const svg = caption.querySelector('svg');
    return [caption.getAttribute('aria-label'), image ? image.getAttribute('href') + ' ' + svg.getAttribute('viewBox') : caption.textContent, svg ? svg.style.height : null];
  }));
  assert.deepEqual(drawn, [
    ['Oscillators', 'assets/atelier-advanced/labels-synth.png 8 0 110 55', '100%'],
    ['OSC A', 'labels-complete.png 1 0 110 55', '23px'],
    ['OSC B', 'assets/atelier-advanced/labels-synth.png 3 0 110 55', '23px'],
    ['Pulse', 'assets/atelier-advanced/labels-synth.png 5 0 110 55', '23px'],
    ['Tune', 'assets/atelier-advanced/labels-synth.png 7 0 110 55', '23px'],
    ['Cutoff', 'Cutoff', null],
  ]);
});

test('parameter names and choices with markup reach the panel as text', async (t) => {
  const { view } = await openPanel(t);
  const markup = '<img src=x onerror="window.injected=1">';
  await run(view, (m) => {
    window.bridge.meta.pmOscB.name = m;
    window.bridge.meta.lfoDiv.choices = window.bridge.meta.lfoDiv.choices.map(() => m);
    window.bridge.data.texts.lfoRate = m;
  }, markup);
  await tab(view, 1);
  await view.page.click('[data-panel="Modulation"] .adv-more');
  await view.page.click('.adv-field[data-id="lfoDiv"] .adv-choice');
  const seen = await run(view, () => ({
    images: document.querySelectorAll('#advanced img:not(.adv-logo), .adv-menu img').length,
    injected: window.injected === 1,
    caption: document.querySelector('.adv-field[data-id="pmOscB"] .adv-caption').textContent,
    choice: document.querySelector('.adv-field[data-id="lfoDiv"] .adv-choice').textContent,
    option: document.querySelector('.adv-menu > button').textContent,
    readout: document.querySelector('.adv-field[data-id="lfoRate"] .adv-readout').textContent,
  }));
  assert.deepEqual(seen, { images: 0, injected: false, caption: '<img Src=x Onerror="window.injected=1">', choice: markup, option: markup, readout: markup });
});

test('a refresh that changes nothing touches no node of the panel', async (t) => {
  const { view } = await openPanel(t);
  for (const index of [0, 1]) {
    await tab(view, index);
    await view.page.evaluate(() => document.querySelectorAll('.adv-more').forEach((b) => b.click()));
    const records = await run(view, () => {
      const seen = [];
      const watch = new MutationObserver((list) => seen.push(...list));
      watch.observe(document.getElementById('advanced'), { subtree: true, attributes: true, childList: true, characterData: true });
      window.panel.updateFields();
      window.panel.applied();
      seen.push(...watch.takeRecords());
      watch.disconnect();
      return seen.length;
    });
    assert.equal(records, 0, `tab ${index}`);
  }
  // On the Effects tab a poll pushes every module to the rack: unchanged, it repaints nothing.
  await tab(view, 2);
  await view.page.waitForTimeout(100);
  assert.equal(await run(view, () => {
    const watch = new MutationObserver(() => {});
    watch.observe(document.getElementById('instrument'), { subtree: true, attributes: true, childList: true, characterData: true });
    window.bridge.pushModules();
    window.panel.applied();
    const count = watch.takeRecords().length;
    watch.disconnect();
    return count;
  }), 0);
});

// The painted plates of the Synthesis and Modulation surfaces, as fractions of the panel: the surface's
// seams at 24, 760, 1460 and 2024 of its 2048 units, each plate 6 in from them; from 70 to 660 of its
// 682.67 units down.
const PLATES = [[30, 754], [766, 1454], [1466, 2018]].map(([left, right]) => ({ left: left / 2048, right: right / 2048, top: 70 / 682.67, bottom: 660 / 682.67 }));

test('the panels stand on their plates: every control whole on its plate, every detail area whole without scrolling', async (t) => {
  const { view } = await openPanel(t);
  await mkdir(screenshots, { recursive: true });
  await run(view, () => Promise.all([window.HeritageKnob.ready, document.fonts.ready]));
  for (const index of [0, 1]) {
    await tab(view, index);
    for (const side of ['front', 'detail']) {
      if (side === 'detail') await run(view, () => document.querySelectorAll('#advanced .adv-more').forEach((button) => button.click()));
      const problems = await run(view, (plates) => {
        // Measured flat: the panel's perspective would bend the boxes.
        const panel = document.getElementById('advanced');
        panel.style.transform = 'none';
        const outer = panel.getBoundingClientRect();
        const within = (box, area) => box.left >= area.left - 0.5 && box.right <= area.right + 0.5 && box.top >= area.top - 0.5 && box.bottom <= area.bottom + 0.5;
        const found = [];
        document.querySelectorAll('#advanced .adv-panel').forEach((section, i) => {
          const plate = plates[i];
          const plateBox = { left: outer.left + plate.left * outer.width, right: outer.left + plate.right * outer.width,
            top: outer.top + plate.top * outer.height, bottom: outer.top + plate.bottom * outer.height };
          const shown = section.querySelector('.adv-detail:not([hidden])') || section.querySelector('.adv-front');
          if (shown.scrollHeight > shown.clientHeight) found.push(`${section.dataset.panel}: its rows run past its area`);
          shown.querySelectorAll('.adv-field, .adv-readout').forEach((cell) => {
            const box = cell.getBoundingClientRect();
            const name = `${section.dataset.panel} ${cell.closest('.adv-field').dataset.id}${cell.classList.contains('adv-readout') ? ' readout' : ''}`;
            if (!within(box, plateBox)) found.push(`${name} off its plate`);
            if (!within(box, shown.getBoundingClientRect())) found.push(`${name} cut by its area`);
          });
        });
        panel.style.transform = '';
        return found;
      }, PLATES);
      assert.deepEqual(problems, [], `tab ${index}, ${side}`);
      if (side === 'detail') await view.page.screenshot({ path: `${screenshots}advanced-${['synthesis', 'modulation'][index]}-detail.png` });
    }
  }
});

test('screenshots of the three Advanced tabs and a rack detail face, lock off, to be looked at', async (t) => {
  const { view } = await openPanel(t);
  await mkdir(screenshots, { recursive: true });
  await run(view, () => Promise.all([window.HeritageKnob.ready, document.fonts.ready]));
  const names = ['synthesis', 'modulation', 'effects'];
  for (const index of [0, 1, 2]) {
    await tab(view, index);
    await view.page.waitForTimeout(400);
    await view.page.screenshot({ path: `${screenshots}advanced-${names[index]}.png` });
  }
  await view.page.click('.module-card[data-module="Delay"] .module-more');
  await view.page.waitForTimeout(400);
  await view.page.screenshot({ path: `${screenshots}rack-detail-delay.png` });

  // The head's lettering stays legible on the ivory plate, and light again on the dark rack.
  const lettering = () => run(view, () => {
    const head = document.querySelector('#advanced > .adv-head');
    const ink = getComputedStyle(head.querySelector('.adv-name')).color.match(/\d+/g).slice(0, 3).map(Number);
    return { light: ink.reduce((a, b) => a + b) > 3 * 128, logoInverted: getComputedStyle(head.querySelector('.adv-logo')).filter.includes('invert') };
  });
  assert.deepEqual(await lettering(), { light: false, logoInverted: false });
  await view.page.click('.module-back');
  assert.deepEqual(await lettering(), { light: true, logoInverted: true });
});
