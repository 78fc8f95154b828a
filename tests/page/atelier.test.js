// Design 3's finish passes: the keybed's press easing, frame cap and fallback, the wear layers, the
// effect-name decals and the lettering decals with the view switch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFace, gotoFace, screenPixels, settle } from './lib/face.js';

// A WebGL2 context that compiles anything, draws at once and records the press amounts of every
// full frame (not the scissored strips that time the renderer), so the keybed's own timing can be
// watched without paying for its rendering.
const recordingWebGL2 = `(() => {
  window.keybedDraws = [];
  const uniforms = {};
  let strip = false;
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, options) {
    if (type !== 'webgl2') return original.call(this, type, options);
    const calls = {
      SCISSOR_TEST: 3089, enable: (cap) => { strip ||= cap === 3089; }, disable: (cap) => { strip &&= cap !== 3089; },
      getShaderParameter: () => true, getProgramParameter: () => true, getExtension: () => null,
      getParameter: () => 'Test graphics processor', getUniformLocation: (program, name) => name,
      uniform1fv: (name, data) => { uniforms[name] = Array.from(data); },
      drawArrays: () => { if (!strip) window.keybedDraws.push({ white: uniforms.whitePress, black: uniforms.blackPress }); },
    };
    return new Proxy({}, {
      get: (target, name) => (name in calls ? calls[name] : /^[A-Z0-9_]+$/.test(String(name)) ? 0 : () => ({})),
    });
  };
})();`;

// This machine's software rasteriser under a masked renderer name, as some browsers report it: the
// page times a few rows and still refuses it.
const maskedRendererName = `(() => {
  const original = WebGL2RenderingContext.prototype.getParameter;
  WebGL2RenderingContext.prototype.getParameter = function (name) {
    return name === 0x9246 || name === 0x1F01 ? 'Test graphics processor' : original.call(this, name);
  };
})();`;
// The real renderer on that rasteriser, which the page would otherwise refuse: its timed rows are
// not waited for.
const softwareAsGraphicsProcessor = maskedRendererName + `WebGL2RenderingContext.prototype.readPixels = () => {};`;

// A view without compositing, which reports that it cannot draw 3D transforms.
const flatView = `(() => {
  const original = window.matchMedia.bind(window);
  window.matchMedia = (query) => (query.includes('-webkit-transform-3d') ? { ...original('all'), media: query, matches: true } : original(query));
})();`;

const draws = (view) => view.page.evaluate(() => window.keybedDraws);
const clearDraws = (view) => view.page.evaluate(() => { window.keybedDraws = []; });
const key = (note) => `#keys .key[data-note="${note}"]`;

async function hold(view, note) {
  const box = await view.page.locator(key(note)).boundingBox();
  await view.page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.3);
  await view.page.mouse.down();
}

test('the keybed eases a pressed key down 45 % a frame, at most 20 frames, then draws nothing', async (t) => {
  const view = await openFace(t, { before: (v) => v.context.addInitScript(recordingWebGL2) });
  assert.equal(await view.page.evaluate(() => document.getElementById('instrument').classList.contains('solid-lower-section')), true);
  await view.page.waitForTimeout(300);
  assert.equal((await draws(view)).length, 1, 'one frame at start');

  await clearDraws(view);
  await hold(view, 48);
  // Frames come slowly on a loaded machine: wait for the key to arrive, not for a fixed time.
  await view.until(() => window.keybedDraws.at(-1)?.white[0] === 1);
  await view.page.waitForTimeout(100);
  const pressing = await draws(view);
  assert.ok(pressing.length > 1 && pressing.length <= 20, `${pressing.length} frames`);
  const first = pressing.map((frame) => frame.white[0]);
  assert.ok(Math.abs(first[0] - 0.45) < 1e-6 && Math.abs(first[1] - 0.6975) < 1e-6, first.join());
  assert.equal(first.at(-1), 1);
  assert.ok(pressing.every((frame) => frame.white.slice(1).every((v) => v === 0) && frame.black.every((v) => v === 0)));
  await clearDraws(view);
  await view.page.waitForTimeout(500);
  assert.equal((await draws(view)).length, 0, 'nothing drawn while the key is held still');
  await view.page.mouse.up();

  // Slots: C sharp 3 is black slot 1; B3 and C4 are white keys 6 and 7 with no black key between.
  for (const [note, colour, slot] of [[49, 'black', 1], [59, 'white', 6], [60, 'white', 7], [61, 'black', 8]]) {
    await view.page.waitForTimeout(400);
    await clearDraws(view);
    await hold(view, note);
    await view.page.waitForTimeout(400);
    const last = (await draws(view)).at(-1);
    const down = (array) => array.flatMap((v, i) => (v === 1 ? [i] : []));
    assert.deepEqual(down(last[colour]), [slot], `note ${note}`);
    assert.deepEqual(down(last[colour === 'white' ? 'black' : 'white']), []);
    await view.page.mouse.up();
  }
});

test('with reduced motion a pressed key jumps down and up in one frame each', async (t) => {
  const view = await openFace(t, { before: async (v) => { await v.context.addInitScript(recordingWebGL2); await v.page.emulateMedia({ reducedMotion: 'reduce' }); } });
  await view.page.waitForTimeout(300);
  await clearDraws(view);
  await hold(view, 48);
  await view.page.waitForTimeout(300);
  await view.page.mouse.up();
  await view.page.waitForTimeout(300);
  assert.deepEqual((await draws(view)).map((frame) => frame.white[0]), [1, 0]);
});

test('the real keybed lowers the pressed key and has no black key between B3 and C4', async (t) => {
  const view = await openFace(t, { before: async (v) => { await v.context.addInitScript(softwareAsGraphicsProcessor); await v.page.emulateMedia({ reducedMotion: 'reduce' }); } });
  assert.equal(await view.page.evaluate(() => document.querySelector('#keys > canvas.atelier-solid-keybed') !== null), true);
  await settle(view);
  const before = await screenPixels(view);
  await hold(view, 48);
  await view.page.waitForTimeout(1500);
  const after = await screenPixels(view);
  await view.page.mouse.up();

  // Mean colour change over the front half of a white key, by its index (art-plane geometry of the bay).
  const scale = 1280 / 2048;
  const change = (index) => {
    let sum = 0;
    let count = 0;
    const centre = 252 + ((24 * index - 336 + 351) / 702) * 1711;
    for (let y = 560; y < 640; y += 4) {
      for (let x = centre - 6; x <= centre + 6; x += 2) {
        const a = before.at(x * scale, y * scale);
        const b = after.at(x * scale, y * scale);
        sum += Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);
        count++;
      }
    }
    return sum / count;
  };
  assert.ok(change(0) > 4 * Math.max(1, change(3)), `pressed ${change(0)}, other ${change(3)}`);

  // Where B3 meets C4, half-way up the keys, the keybed shows white key, not a black key.
  const seam = before.at((252 + ((24 * 7 - 348 + 351) / 702) * 1711 + 8) * scale, 470 * scale);
  const blackSlot = before.at((252 + ((24 * 8 - 348 + 351) / 702) * 1711 + 8) * scale, 470 * scale);
  assert.ok(seam[0] > 120 && blackSlot[0] < 60, `seam ${seam}, black key ${blackSlot}`);
});

test('without WebGL2, or with software rendering only, named or timed, the style sheet keys play and light', async (t) => {
  const cases = [
    ['no WebGL2', () => { const original = HTMLCanvasElement.prototype.getContext; HTMLCanvasElement.prototype.getContext = function (type, o) { return type === 'webgl2' ? null : original.call(this, type, o); }; }, /WebGL2 is not available/],
    ['software rendering', () => {}, /software rendering \(.*SwiftShader/i],
    ['software rendering under a masked name', maskedRendererName, /a frame would take \d+ ms/],
    ['3D transforms drawn flat', flatView, /3D transforms are drawn flat/],
  ];
  for (const [label, script, reason] of cases) {
    const messages = [];
    const view = await openFace(t, {
      before: async (v) => {
        v.page.on('console', (message) => { if (message.text().startsWith('Atelier 3D renderer:')) messages.push(message.text()); });
        await v.context.addInitScript(script);
      },
    });
    const seen = await view.page.evaluate(() => ({
      solid: document.getElementById('instrument').classList.contains('solid-lower-section'),
      canvas: document.querySelector('#keys canvas') !== null,
    }));
    assert.deepEqual(seen, { solid: false, canvas: false }, label);
    await hold(view, 52);
    await view.page.waitForTimeout(100);
    const pressed = await view.page.evaluate((selector) => {
      const k = document.querySelector(selector);
      return [k.getAttribute('aria-pressed'), getComputedStyle(k).transform !== 'none', getComputedStyle(k).backgroundImage.includes('key-ivory.png')];
    }, key(52));
    await view.page.mouse.up();
    assert.deepEqual(pressed, ['true', true, true], label);
    assert.equal(messages.length, 1, label);
    assert.match(messages[0], reason);
  }
});

test('wear turns with each knob and is the same at every load', async (t) => {
  const view = await openFace(t);
  const wear = () => view.page.evaluate(() => [...document.querySelectorAll('#controls .control.knob canvas.atelier-patina')].slice(0, 3).map((c) => c.toDataURL()));
  const first = await wear();
  assert.equal(new Set(first).size, 3, 'each knob has wear of its own');
  const turn = () => view.page.evaluate(() => document.querySelector('[data-control="Drive"] canvas.atelier-patina').style.transform);
  await view.page.focus('[data-control="Drive"]');
  await view.page.keyboard.press('Home');
  assert.equal(await turn(), 'rotate(-135deg)');
  await view.page.keyboard.press('End');
  assert.equal(await turn(), 'rotate(135deg)');
  // About the filmstrip's pivot, 50 % across and 49.2 % down the 103-pixel knob.
  assert.equal(await view.page.evaluate(() => getComputedStyle(document.querySelector('[data-control="Drive"] .atelier-patina')).transformOrigin), '51.5px 50.676px');
  await gotoFace(view, '3');
  assert.deepEqual(await wear(), first);
  assert.equal(await view.page.evaluate(() => document.querySelectorAll('.control.knob canvas.atelier-patina').length), 26 + 32);
});

test('effect-name plaques take the decal geometry and the incised lettering stays on the others', async (t) => {
  const view = await openFace(t, { before: (v) => v.context.route('**/lettering.json', (route) => route.abort('failed')) });
  const plaques = await view.page.evaluate(() => [...document.querySelectorAll('.atelier-label.effect-wordmark')].map((p) => {
    const knob = document.querySelector(`[data-control="${p.getAttribute('aria-label')[0] + p.getAttribute('aria-label').slice(1).toLowerCase()}"]`);
    return [p.getAttribute('aria-label'), parseFloat(p.style.width), parseFloat(p.style.height),
      parseFloat(p.style.top) - (parseFloat(knob.style.top) + parseFloat(knob.style.height)),
      parseFloat(p.style.left) + parseFloat(p.style.width) / 2 - (parseFloat(knob.style.left) + parseFloat(knob.style.width) / 2),
      p.querySelector('svg').getAttribute('viewBox')];
  }));
  assert.deepEqual(plaques.map(([name, width]) => [name, width]), [
    ['DRIVE', 160], ['LOFI', 160], ['CHOP', 160], ['GRAIN', 160], ['VIBE', 160], ['SCAN', 160], ['DELAY', 178], ['SPACE', 160],
  ]);
  assert.ok(plaques.every(([, , height, gap, offset]) => height === 40 && gap === 7 && offset === 0), JSON.stringify(plaques));
  assert.equal(plaques[0][5], '25 209 480 188');

  // Without the lettering atlas: incised lettering, and the switch keeps its place in the table.
  const fallback = await view.page.evaluate(() => {
    const tone = document.querySelector('.atelier-label[data-label-for="Drive tone"]');
    const advanced = document.querySelector('[data-control="Advanced"]');
    return {
      tone: [tone.getAttribute('aria-label'), tone.querySelectorAll('svg text').length, tone.querySelector('svg text').textContent],
      advanced: [advanced.parentElement.id, advanced.style.left, advanced.classList.contains('shared-view-toggle')],
    };
  });
  assert.deepEqual(fallback, { tone: ['TONE', 3, 'TONE'], advanced: ['controls', '1176px', false] });
});

test('lettering decals size the face labels, and the view switch opens and closes the panel', async (t) => {
  const atlas = {
    'main:TONE': { file: 'labels-main.png', size: [1448, 1086], box: [78, 89, 212, 71] },
    'main:ADVANCED': { file: 'labels-main.png', size: [1448, 1086], box: [746, 724, 324, 74] },
    'synth:OSCILLATORS': { file: 'labels-synth.png', size: [1536, 1024], box: [42, 121, 436, 130] },
  };
  const view = await openFace(t, {
    unlocked: true,
    before: (v) => v.context.route('**/lettering.json', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(atlas) })),
  });
  await view.until(() => document.querySelector('.shared-view-toggle') !== null);
  const decals = await view.page.evaluate(() => {
    const scale = window.innerWidth / 2048;
    const size = (element) => { const r = element.getBoundingClientRect(); return [r.width / scale, r.height / scale]; };
    const tone = document.querySelector('.atelier-label[data-label-for="Drive tone"]');
    const heading = document.querySelector('#advanced .synthesis-page h3');
    const viewSwitch = document.querySelector('.shared-view-toggle');
    return {
      tone: [...size(tone.querySelector('svg')), tone.classList.contains('decal-label'), tone.querySelector('svg').getAttribute('viewBox')],
      mix: document.querySelector('.atelier-label[data-label-for="Drive mix"] svg text') !== null, // no atlas entry: incised
      heading: [heading.getAttribute('aria-label'), heading.classList.contains('decal-label')],
      viewSwitch: [viewSwitch.parentElement.id, getComputedStyle(viewSwitch).left, getComputedStyle(viewSwitch).top,
        viewSwitch.querySelector('.view-toggle-label').getAttribute('aria-label'), document.querySelector('[data-label-for="Advanced"]') === null],
    };
  });
  assert.ok(Math.abs(decals.tone[0] - 46.46) < 0.1 && Math.abs(decals.tone[1] - 15.56) < 0.1, decals.tone.join());
  assert.deepEqual(decals.tone.slice(2), [true, '78 89 212 71']);
  assert.equal(decals.mix, true);
  assert.deepEqual(decals.heading, ['OSCILLATORS', true]);
  assert.deepEqual(decals.viewSwitch, ['instrument', '99px', '429px', 'ADVANCED', true]);

  const panel = () => view.page.evaluate(() => [document.getElementById('advanced').hidden,
    document.querySelector('.shared-view-toggle').getAttribute('aria-checked'), document.querySelector('.shared-view-toggle').getAttribute('aria-expanded'),
    document.getElementById('advanced').dataset.surface]);
  await view.page.click('.shared-view-toggle');
  assert.deepEqual(await panel(), [false, 'true', 'true', 'synthesis']);
  await view.page.evaluate(() => document.querySelector('#advanced [data-page="2"]').click());
  assert.equal((await panel())[3], 'effects');
  await view.page.click('.shared-view-toggle');
  assert.deepEqual((await panel()).slice(0, 3), [true, 'false', 'false']);
});
