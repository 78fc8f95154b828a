// The face on its own: designs, fit, control input, keyboard, view state, state files and status
// texts, in stand-alone mode and with a recording stand-in for the bridge's engine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { openFace, gotoFace, reloadFace, bridge, engineCalls, countDrawing, drawCounts, settle, centreOf, valueOf, status, shownShares } from './lib/face.js';

const STUDY = ' · Silent UI study';
const STATE_KEY = 'marivelt-live-state-v1';

async function drag(view, selector, [dx, dy], { shift = false, release = true } = {}) {
  const [x, y] = await centreOf(view, selector);
  const mouse = view.page.mouse;
  await mouse.move(x, y);
  await mouse.down();
  if (shift) await view.page.keyboard.down('Shift');
  await mouse.move(x + dx, y + dy, { steps: 10 });
  if (shift) await view.page.keyboard.up('Shift');
  if (release) await mouse.up();
}
const control = (name) => `[data-control="${name}"]`;
const key = (note) => `#keys .key[data-note="${note}"]`;

test('the design comes from the address, clamped, and lays out its table entry', async (t) => {
  const view = await openFace(t);
  const cases = [
    ['3', 3, 'Dozezovida Zureder'], [null, 1, 'Copper Relic'], ['0', 1, 'Copper Relic'], ['abc', 1, 'Copper Relic'],
    ['99', 15, 'Silver Ribbon'], ['-5', 1, 'Copper Relic'], ['12', 12, 'Teak Broadcast'],
  ];
  for (const [asked, number, name] of cases) {
    await gotoFace(view, asked);
    const seen = await view.page.evaluate(() => {
      const design = window.MariveltLayouts[Number(document.getElementById('instrument').dataset.design) - 1];
      return {
        number: Number(document.getElementById('instrument').dataset.design),
        title: document.title,
        accent: document.getElementById('instrument').style.getPropertyValue('--accent'),
        expectedAccent: design.accent,
        alt: document.getElementById('enclosure').alt,
        names: window.MariveltView.nodes.filter((node) => node.element.closest('#controls, #instrument > .control')).map((node) => node.entry.id),
        tableNames: design.controls.map((entry) => entry.id),
      };
    });
    assert.equal(seen.number, number, `design for ${asked}`);
    assert.equal(seen.title, 'Marivelt · ' + name);
    assert.equal(seen.alt, name + ' enclosure');
    assert.equal(seen.accent, seen.expectedAccent);
    if (number !== 3) assert.deepEqual(seen.names, [...seen.tableNames, 'Pitch wheel', 'Modulation wheel']);
  }
});

test('the layouts table holds fifteen designs of distinct controls on the art plane', async (t) => {
  const view = await openFace(t);
  const problems = await view.page.evaluate(() => window.MariveltLayouts.flatMap((design, i) => {
    const found = [];
    const ids = design.controls.map((entry) => entry.id);
    if (new Set(ids).size !== ids.length) found.push(`${i + 1}: repeated control`);
    for (const entry of design.controls) {
      if (entry.x < 0 || entry.y < 0 || entry.x + entry.w > 2048 || entry.y + entry.h > 765) found.push(`${i + 1}: ${entry.id} off the plane`);
    }
    if (!['brass', 'silver', 'graphite', 'rubber'].includes(design.metal)) found.push(`${i + 1}: metal`);
    return found;
  }));
  assert.equal(await view.page.evaluate(() => window.MariveltLayouts.length), 15);
  assert.deepEqual(problems, []);

  // Design 3 as the program shows it, and a concentric pair of design 12.
  const programFace = await view.page.evaluate(() => {
    const box = (selector) => {
      const e = document.querySelector(selector);
      return [e.style.left, e.style.top, e.style.width, e.style.height].map(parseFloat);
    };
    const glide = document.querySelector('[data-control="Glide"]');
    return {
      modules: document.querySelectorAll('[data-control^="Module "]').length,
      glide: [...box('[data-control="Glide"]'), glide.getAttribute('role')],
      drive: box('[data-control="Drive"]'),
      keys: ['left', 'top', 'width', 'height'].map((p) => parseFloat(getComputedStyle(document.getElementById('keys'))[p])),
      enclosure: document.getElementById('enclosure').getAttribute('src'),
    };
  });
  assert.deepEqual(programFace, {
    modules: 0, glide: [831, 269, 40, 68, 'switch'], drive: [126.5, 109.5, 103, 103],
    keys: [252, 405, 1711, 249], enclosure: 'assets/marivelt-atelier/faceplate-clean-v1.png',
  });
  await gotoFace(view, '12');
  const pair = await view.page.evaluate(() => ['Lofi', 'Drive'].map((name) => {
    const e = document.querySelector(`[data-control="${name}"]`);
    return [parseFloat(e.style.left) + parseFloat(e.style.width) / 2, parseFloat(e.style.top) + parseFloat(e.style.height) / 2, e.classList.contains('inner')];
  }));
  assert.deepEqual(pair, [[249, 214, false], [242, 190, true]]);
  assert.equal(await view.page.evaluate(() => document.getElementById('enclosure').getAttribute('src')), 'assets/marivelt-15/12.png');
});

test('the instrument spans the window width at one scale and the page does not scroll', async (t) => {
  const view = await openFace(t);
  const fit = async () => {
    await view.page.mouse.move(640, 300);
    await view.page.mouse.wheel(0, 400);
    return view.page.evaluate(() => ({
      transform: document.getElementById('instrument').style.transform,
      height: document.getElementById('fit').getBoundingClientRect().height,
      scrolled: window.scrollY,
    }));
  };
  assert.deepEqual(await fit(), { transform: 'scale(0.625)', height: 478.125, scrolled: 0 });
  await view.page.setViewportSize({ width: 1600, height: 598 });
  assert.deepEqual(await fit(), { transform: 'scale(0.78125)', height: 597.65625, scrolled: 0 });
});

test('dragging moves a control 0.62 per window pixel, 0.12 with Shift, clamped, turning back at once', async (t) => {
  const view = await openFace(t);
  await drag(view, control('Drive'), [0, -100]);
  assert.equal(await valueOf(view, 'Drive'), 90);
  await drag(view, control('Lofi'), [0, -100], { shift: true });
  assert.equal(await valueOf(view, 'Lofi'), 30);

  await drag(view, control('Time'), [0, -150], { release: false });
  assert.equal(await valueOf(view, 'Time'), 100);
  await view.page.mouse.move(...(await centreOf(view, control('Time'))).map((v, i) => (i ? v - 140 : v)), { steps: 2 });
  await view.page.mouse.up();
  assert.equal(await valueOf(view, 'Time'), 94, '10 px back down from the clamp');

  await gotoFace(view, '11');
  const before = await valueOf(view, 'Time');
  await drag(view, control('Time'), [-50, -40]);
  assert.equal(await valueOf(view, 'Time'), before - 31, 'a horizontal fader follows horizontal movement only');
});

test('the pitch wheel springs back to the centre; the modulation wheel stays where it is left', async (t) => {
  const view = await openFace(t);
  await drag(view, control('Pitch wheel'), [0, -30], { release: false });
  assert.equal(await valueOf(view, 'Pitch wheel'), 69);
  await view.page.mouse.up();
  assert.equal(await valueOf(view, 'Pitch wheel'), 50);
  await drag(view, control('Modulation wheel'), [0, -30]);
  assert.equal(await valueOf(view, 'Modulation wheel'), 19);

  await view.page.focus(control('Pitch wheel'));
  await view.page.keyboard.down('ArrowUp');
  assert.equal(await valueOf(view, 'Pitch wheel'), 55);
  await view.page.keyboard.up('ArrowUp');
  assert.equal(await valueOf(view, 'Pitch wheel'), 50, 'released arrow key');
  await view.page.keyboard.press('End');
  assert.equal(await valueOf(view, 'Pitch wheel'), 100);
  await view.page.keyboard.press('Tab');
  assert.equal(await valueOf(view, 'Pitch wheel'), 50, 'tabbing away');
});

test('keys step a focused slider and double clicks return controls to the face defaults', async (t) => {
  const view = await openFace(t);
  await view.page.focus(control('Drive'));
  const steps = [['ArrowUp', 33], ['Shift+ArrowUp', 34], ['ArrowLeft', 29], ['ArrowRight', 34], ['ArrowDown', 29], ['Home', 0], ['End', 100]];
  for (const [press, value] of steps) {
    await view.page.keyboard.press(press);
    assert.equal(await valueOf(view, 'Drive'), value, press);
  }
  for (const [name, value] of [['Drive', 28], ['Output', 65], ['Drive tone', 50]]) {
    await view.page.focus(control(name));
    await view.page.keyboard.press('Home');
    await view.page.dblclick(control(name));
    assert.equal(await valueOf(view, name), value, name);
  }

  await gotoFace(view, '13');
  await view.page.focus(control('Effect selector'));
  await view.page.keyboard.press('ArrowUp');
  assert.deepEqual(await view.page.evaluate(() => [
    document.querySelector('[data-control="Effect selector"]').getAttribute('aria-valuetext'),
    document.querySelector('[data-control="Lofi"]').getAttribute('aria-pressed'),
  ]), ['Lofi', 'true']);
});

test('bridged, values go to the engine clamped to 0..100, with the face defaults and its readouts', async (t) => {
  const view = await openFace(t);
  await bridge(view, '+3.0 dB');
  await drag(view, control('Chop'), [0, 100]);
  const sets = (await engineCalls(view)).filter(([kind, name]) => kind === 'set' && name === 'Chop').map(([, , v]) => v);
  assert.ok(sets.length > 0 && sets.every((v) => v >= 0 && v <= 100), sets.join());
  assert.equal(sets.at(-1), 0);

  await view.page.evaluate(() => { window.engineCalls = []; });
  await view.page.dblclick(control('Drive'));
  await view.page.hover(control('Output'));
  assert.deepEqual((await engineCalls(view)).filter(([kind]) => kind === 'set'), [['set', 'Drive', 28]]);
  assert.equal(await view.page.textContent('#tip'), 'Output · +3.0 dB');
  assert.equal(await valueOf(view, 'Drive'), 28, 'the face waits for the bridge to push the value back');
});

test('the keyboard has 49 keys named by pitch, and a glissando plays one note at a time', async (t) => {
  const view = await openFace(t);
  const keys = await view.page.evaluate(() => {
    const all = [...document.querySelectorAll('#keys .key')];
    const label = (note) => all.find((k) => k.dataset.note === String(note)).getAttribute('aria-label');
    return { count: all.length, white: all.filter((k) => k.classList.contains('white')).length, labels: [label(48), label(61), label(96)] };
  });
  assert.deepEqual(keys, { count: 49, white: 29, labels: ['C3', 'C sharp4', 'C7'] });

  await bridge(view);
  const c3 = await view.page.locator(key(48)).boundingBox();
  const e3 = await view.page.locator(key(52)).boundingBox();
  const y = c3.y + c3.height * 0.85; // below the black keys
  await view.page.mouse.move(c3.x + c3.width / 2, y);
  await view.page.mouse.down();
  await view.page.mouse.move(e3.x + e3.width / 2, y, { steps: 12 });
  assert.equal(await view.page.getAttribute(key(52), 'aria-pressed'), 'true');
  await view.page.mouse.move(e3.x + e3.width / 2, 20, { steps: 4 });
  assert.equal(await view.page.getAttribute(key(52), 'aria-pressed'), 'true', 'off the keys the last note keeps sounding');
  await view.page.mouse.up();

  const calls = await engineCalls(view);
  const holder = calls[0][1];
  assert.match(holder, /^p\d+$/);
  assert.deepEqual(calls, [
    ['noteOn', holder, 48], ['noteOff', holder], ['noteOn', holder, 50], ['noteOff', holder], ['noteOn', holder, 52], ['noteOff', holder],
  ]);
  assert.equal(await view.page.locator('#keys .key[aria-pressed="true"]').count(), 0);
});

test('Enter plays a focused key once per press, holders share a key, letters play nothing, Escape releases', async (t) => {
  const view = await openFace(t);
  await bridge(view);
  await view.page.focus(key(60));
  await view.page.keyboard.down('Enter');
  await view.page.keyboard.down('Enter'); // automatic repeats
  await view.page.keyboard.down('Enter');
  await view.page.click(key(60), { position: { x: 5, y: 5 }, delay: 50 }); // a second holder, pressed and released
  assert.equal(await view.page.getAttribute(key(60), 'aria-pressed'), 'true', 'still held by Enter');
  await view.page.keyboard.up('Enter');
  assert.equal(await view.page.getAttribute(key(60), 'aria-pressed'), 'false');
  const calls = await engineCalls(view);
  const pointer = calls.find(([kind, holder]) => kind === 'noteOn' && holder !== 'enter')[1];
  assert.deepEqual(calls, [['noteOn', 'enter', 60], ['noteOn', pointer, 60], ['noteOff', pointer], ['noteOff', 'enter']]);

  await view.page.evaluate(() => { window.engineCalls = []; });
  for (const letter of ['a', 'w', 's', 'z']) await view.page.keyboard.press(letter);
  assert.deepEqual(await engineCalls(view), []);

  await view.page.focus(key(64));
  await view.page.keyboard.down('Enter');
  await view.page.keyboard.press('Escape');
  assert.deepEqual((await engineCalls(view)).map(([kind]) => kind), ['noteOn', 'release']);
  assert.equal(await view.page.locator('#keys .key[aria-pressed="true"]').count(), 0);
});

test('the view state survives a reload, and a stored state is restored by its rules', async (t) => {
  const view = await openFace(t);
  await view.page.focus(control('Drive'));
  await view.page.keyboard.press('End');
  const immediately = await view.page.evaluate((k) => {
    const drive = document.querySelector('[data-control="Drive"]');
    drive.dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true }));
    return JSON.parse(localStorage.getItem(k) || '{"values":{}}').values.Drive;
  }, STATE_KEY);
  assert.notEqual(immediately, 0, 'saving waits 100 ms after the last change');
  await view.until((k) => JSON.parse(localStorage.getItem(k) || '{"values":{}}').values.Drive === 0, STATE_KEY);
  const storedLofi = () => view.page.evaluate((k) => JSON.parse(localStorage.getItem(k)).values.Lofi, STATE_KEY);
  await view.page.evaluate(() => window.MariveltView.apply({ Lofi: 77 }));
  await view.page.waitForTimeout(200);
  assert.equal(await storedLofi(), 18, 'values pushed by the bridge are not saved when pushed');
  await reloadFace(view);
  assert.equal(await valueOf(view, 'Drive'), 0);
  assert.equal(await valueOf(view, 'Lofi'), 77, 'the last pushed values are written at pagehide');

  const restores = [
    [{ values: { 'Pitch wheel': 80, Drive: 250, Lofi: 'loud', Chop: -4, Unknown: 12.5 }, preset: 9, selected: 3, modes: { 'Drive model': 'Tape' } },
      { pitch: 50, drive: 100, lofi: 18, chop: 0, unknown: 12.5, preset: 0, selected: 3, modes: { 'Drive model': 'Tape' } }],
    [{ values: { Drive: 40 }, preset: 5, selected: 8, modes: [] },
      { pitch: 50, drive: 40, lofi: 18, chop: 12, unknown: undefined, preset: 5, selected: 0, modes: {} }],
    ['{not json', { pitch: 50, drive: 28, lofi: 18, chop: 12, unknown: undefined, preset: 0, selected: 0, modes: {} }],
    [[1, 2], { pitch: 50, drive: 28, lofi: 18, chop: 12, unknown: undefined, preset: 0, selected: 0, modes: {} }],
  ];
  for (const [stored, expected] of restores) {
    // Stored after the face's own write at pagehide, as another session would have left it.
    await view.page.evaluate(([k, text]) => window.addEventListener('pagehide', () => localStorage.setItem(k, text)),
      [STATE_KEY, typeof stored === 'string' ? stored : JSON.stringify(stored)]);
    await reloadFace(view);
    await view.page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    const saved = await view.page.evaluate((k) => JSON.parse(localStorage.getItem(k)), STATE_KEY);
    assert.deepEqual({
      pitch: saved.values['Pitch wheel'], drive: saved.values.Drive, lofi: saved.values.Lofi, chop: saved.values.Chop,
      unknown: saved.values.Unknown, preset: saved.preset, selected: saved.selected, modes: saved.modes,
    }, expected, JSON.stringify(stored));
  }
});

test('the UI state file: saved as schema 1, loaded only when small enough and of the right schema', async (t) => {
  const view = await openFace(t);
  const [download] = await Promise.all([view.page.waitForEvent('download'), view.page.click('#save')]);
  assert.equal(download.suggestedFilename(), 'Marivelt-UI-state.json');
  const text = await new Promise((resolve, reject) => download.createReadStream().then((stream) => {
    let body = '';
    stream.on('data', (chunk) => { body += chunk; });
    stream.on('end', () => resolve(body));
  }, reject));
  const saved = JSON.parse(text);
  assert.deepEqual(Object.keys(saved), ['schema', 'values', 'preset', 'selected', 'modes']);
  assert.equal(saved.schema, 1);
  assert.ok(text.startsWith('{\n  "schema": 1,'), 'two-space indentation');

  const padded = (object, size) => { const body = JSON.stringify(object); return body + ' '.repeat(size - body.length); };
  const cases = [
    [padded({ schema: 1, values: { Drive: 91 } }, 100001), 'Could not load state: File too large', 28],
    [JSON.stringify({ schema: 2, values: { Drive: 91 } }), 'Could not load state: Not a Marivelt UI state', 28],
    [JSON.stringify({ schema: 1 }), 'Could not load state: Not a Marivelt UI state', 28],
    ['null', 'Could not load state: Not a Marivelt UI state', 28],
    ['{"schema": 1, "values": {', /^Could not load state: .+/, 28],
    [padded({ schema: 1, values: { Drive: 91, 'Pitch wheel': 80 } }, 100000), 'UI state loaded', 91],
  ];
  for (const [body, message, drive] of cases) {
    await view.page.setInputFiles('#file', { name: 'state.json', mimeType: 'application/json', buffer: Buffer.from(body) });
    await view.until(() => document.getElementById('feedback').textContent.includes('state'));
    const seen = await status(view);
    if (message instanceof RegExp) assert.match(seen, message);
    else assert.equal(seen, message);
    assert.equal(await valueOf(view, 'Drive'), drive, message.toString());
    assert.equal(await view.page.evaluate(() => document.getElementById('file').value), '', 'the same file can be chosen again');
    await view.page.evaluate(() => { document.getElementById('feedback').textContent = ''; });
  }
  assert.equal(await valueOf(view, 'Pitch wheel'), 50);
});

test('status texts say what the face did', async (t) => {
  const view = await openFace(t, { before: (v) => v.context.addInitScript(() => { delete Navigator.prototype.requestMIDIAccess; }) });
  assert.equal(await status(view), 'Using live-rendered controls' + STUDY);
  const steps = [
    [async () => { await view.page.focus(control('Drive')); await view.page.keyboard.press('ArrowUp'); }, 'Drive: 33%' + STUDY],
    [() => view.page.click(control('Glide')), 'Glide: 100 · ON' + STUDY],
    [() => view.page.click(control('Glide')), 'Glide: 0 · OFF' + STUDY],
    [() => view.page.click('.preset-step.previous'), 'Satin Circuit · demo control snapshot, no audio'],
    [() => view.page.click('.preset-step.next'), 'Velvet Afterglow · demo control snapshot, no audio'],
    [async () => { await view.page.focus(key(48)); await view.page.keyboard.down('Enter'); }, 'Note 48 · 1 held' + STUDY],
    [() => view.page.keyboard.up('Enter'), 'All notes released' + STUDY],
    [() => view.page.click('#reset'), 'Controls reset' + STUDY],
    [() => view.page.click('#midi'), 'Web MIDI unavailable in this browser'],
  ];
  for (const [act, text] of steps) {
    await act();
    assert.equal(await status(view), text);
  }
  await gotoFace(view, '1');
  await view.page.click(control('Lofi'));
  assert.equal(await status(view), 'Lofi selected · use the Effect amount knob');
  await gotoFace(view, '2');
  await view.page.click('.preset-step.next');
  assert.equal(await view.page.textContent('.preset-count'), '002');
});

test('Web MIDI input lights keys, moves the wheels and releases on all-notes-off', async (t) => {
  const view = await openFace(t, {
    before: (v) => v.context.addInitScript(() => {
      const input = { id: 'in1', onmidimessage: null };
      window.midiInput = input;
      Navigator.prototype.requestMIDIAccess = () => Promise.resolve({ inputs: new Map([['in1', input]]), onstatechange: null });
    }),
  });
  await view.page.click('#midi');
  assert.equal(await status(view), '1 MIDI input(s) · visual response only');
  const send = (bytes) => view.page.evaluate((data) => window.midiInput.onmidimessage({ data }), bytes);
  const pressed = () => view.page.evaluate(() => [...document.querySelectorAll('#keys .key[aria-pressed="true"]')].map((k) => Number(k.dataset.note)));
  await send([0x91, 60, 100]);
  await send([0x90, 64, 90]);
  assert.deepEqual(await pressed(), [60, 64]);
  await send([0x81, 60, 0]);
  await send([0x90, 62, 0]); // velocity 0 ends nothing that is not held
  assert.deepEqual(await pressed(), [64]);
  await send([0xB0, 1, 127]);
  await send([0xE0, 127, 127]);
  assert.deepEqual([await valueOf(view, 'Modulation wheel'), await valueOf(view, 'Pitch wheel')], [100, 100]);
  await send([0xB0, 123, 0]);
  assert.deepEqual(await pressed(), []);
  assert.equal(await valueOf(view, 'Pitch wheel'), 50);
});

test('the Advanced switch opens the panel; its tabs show one page; Escape closes it', async (t) => {
  const view = await openFace(t, { design: '1', unlocked: true });
  await view.page.click(control('Advanced'));
  const open = await view.page.evaluate(() => ({
    hidden: document.getElementById('advanced').hidden,
    checked: document.querySelector('[data-control="Advanced"]').getAttribute('aria-checked'),
    focused: document.activeElement.id,
    knobs: document.querySelectorAll('#advanced [data-advanced-control]').length,
  }));
  assert.deepEqual(open, { hidden: false, checked: 'true', focused: 'close-advanced', knobs: 32 });
  await view.page.click('#advanced [data-page="2"]');
  assert.deepEqual(await view.page.evaluate(() => [...document.querySelectorAll('.hardware-page')].map((p) => p.hidden)), [true, true, false]);
  await view.page.click('#advanced [aria-label="Drive enabled"]');
  assert.equal(await view.page.getAttribute('#advanced [aria-label="Drive enabled"]', 'aria-pressed'), 'false');
  await view.page.keyboard.press('Escape');
  assert.equal(await view.page.evaluate(() => document.getElementById('advanced').hidden), true);
});

test('an idle face requests no frames and draws nothing', async (t) => {
  const view = await openFace(t, { before: (v) => v.context.addInitScript(countDrawing) });
  await settle(view);
  await view.page.evaluate(() => { window.drawCounts = { frames: 0, canvas2d: 0, webgl: 0 }; });
  await view.page.waitForTimeout(2000);
  assert.deepEqual(await drawCounts(view), { frames: 0, canvas2d: 0, webgl: 0 });
});

test('a turned knob draws its own filmstrip and nothing else on the face', async (t) => {
  const view = await openFace(t);
  await settle(view);
  const drawn = await view.page.evaluate(async () => {
    const canvases = new Set();
    const note = (name) => {
      const original = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...args) {
        const owner = this.canvas.isConnected ? this.canvas.closest('.control') : null;
        canvases.add(owner ? owner.dataset.control + ' ' + (this.canvas.className || 'drawing') : 'off-screen');
        return original.apply(this, args);
      };
    };
    ['fill', 'stroke', 'fillRect', 'clearRect', 'drawImage'].forEach(note);
    const knob = document.querySelector('[data-control="Time"]');
    knob.focus();
    knob.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true }));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return [...canvases].sort();
  });
  // The switches keep their drawings, and the knob's own drawing lies hidden under the filmstrip.
  assert.deepEqual(drawn, ['Time heritage-canvas', 'off-screen']);
});

test('screenshots of designs 3, 1 and 12 at 1280 wide show every control, on its plate where the archive has one', async (t) => {
  const folder = process.env.MARIVELT_SCREENSHOTS || new URL('../../build/tests/screenshots/', import.meta.url).pathname;
  await mkdir(folder, { recursive: true });
  const view = await openFace(t);
  for (const design of ['3', '1', '12']) {
    await gotoFace(view, design);
    await settle(view);
    await view.page.screenshot({ path: `${folder}face-design-${design}.png` });
    // Only the program's own design has its enclosure in the archive.
    const plate = await view.page.evaluate(() => {
      const image = document.getElementById('enclosure');
      return image.classList.contains('missing') ? 'missing' : image.complete && image.naturalWidth > 0 && 'shown';
    });
    assert.equal(plate, design === '3' ? 'shown' : 'missing', `design ${design}: the enclosure`);
    const controls = '#controls > .control, #instrument > .control';
    const names = await view.page.evaluate((s) => [...document.querySelectorAll(s)].map((element) => element.dataset.control), controls);
    const shares = await shownShares(view, controls);
    assert.ok(names.length > 0, `design ${design}: no controls found`);
    assert.deepEqual(names.filter((name, i) => !(shares[i] > 0)), [], `design ${design}: controls that do not show`);
  }
});
