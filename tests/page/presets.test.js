// The page's preset box, preset browser and user presets, on the editor's start page against the real
// processor and dispatcher.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openEditor, presetSelect, sent, callCount, eventually } from './lib/editor.js';
import { startHarness } from './lib/harness.js';
import { openView } from './lib/view.js';

const screenshots = process.env.MARIVELT_SCREENSHOTS || new URL('../../build/tests/screenshots/', import.meta.url).pathname;

async function userFolder(t) {
  const folder = await mkdtemp(join(tmpdir(), 'marivelt-page-user-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  return folder;
}

async function openBrowser(view) {
  await view.page.dispatchEvent(presetSelect, 'mousedown');
  await view.until(() => !document.querySelector('.preset-browser').hidden);
}

// What the open browser shows.
const shown = (view) => view.page.evaluate(() => {
  const browser = document.querySelector('.preset-browser');
  const text = (selector) => [...browser.querySelectorAll(selector)].map((element) => element.textContent);
  return {
    open: !browser.hidden,
    chip: browser.querySelector('.browser-chip.current .chip-name')?.textContent,
    chips: [...browser.querySelectorAll('.browser-chip')].map((chip) => [chip.querySelector('.chip-name').textContent, Number(chip.querySelector('.chip-count').textContent)]),
    rows: text('.browser-row .row-name'),
    categories: text('.browser-row .row-category'),
    current: browser.querySelector('.browser-row.current .row-name')?.textContent ?? null,
    header: browser.querySelector('.browser-current').textContent,
    placeholder: browser.querySelector('.browser-search').placeholder,
    empty: browser.querySelector('.browser-empty')?.textContent ?? null,
  };
});
const presetList = (view) => view.page.evaluate(() => [...document.querySelectorAll('.control.preset option')].map((option) => ({
  name: option.textContent, index: Number(option.value), category: option.parentElement.label,
})));
const clickChip = (view, name) => view.page.locator('.browser-chip', { hasText: name }).first().click();
const search = (view, text) => view.page.fill('.browser-search', text);
// The open browser covers the preset box: its arrows are pressed as a script or a screen reader would.
async function pressArrow(view, which) {
  const selector = `.control.preset .preset-step.${which}`;
  await view.page.dispatchEvent(selector, 'pointerdown');
  await view.page.dispatchEvent(selector, 'click');
}

// Loads a preset as the face would and waits until the poll reports it.
async function load(view, index) {
  await view.page.evaluate((n) => window.Engine.preset(n), index);
  await view.until((n) => document.querySelector('.control.preset select').value === String(n), index);
}
// The preset the page last asked for since a mark, once it has asked.
async function lastLoaded(harness, since) {
  const loads = await eventually(async () => { const calls = await sent(harness, 'preset', since); return calls.length && calls; });
  return loads ? loads[loads.length - 1][1] : null;
}

test('the preset box lists the programs by category, opens the browser on the current one and steps the whole list with wrap', async (t) => {
  const { harness, view } = await openEditor(t, { userFolder: await userFolder(t) });
  const list = await presetList(view);
  assert.equal(list.length, 80);
  assert.deepEqual(list.map((entry) => entry.index), [...list.keys()]);
  const categories = [...new Set(list.map((entry) => entry.category))];
  assert.deepEqual(list.map((entry) => entry.category), categories.flatMap((category) => list.filter((entry) => entry.category === category).map(() => category)));

  // Its own list never opens: the browser does, on the chip of what is loaded, the box keeping its choice.
  const current = Number(await view.page.inputValue(presetSelect));
  await openBrowser(view);
  let browser = await shown(view);
  assert.equal(browser.chip, list[current].category);
  assert.equal(browser.current, list[current].name);
  assert.equal(browser.header, list[current].name);
  assert.deepEqual(browser.chips.slice(0, 2), [['All', 80], ['\u2605 Favourites', 0]]);
  assert.deepEqual(browser.chips.slice(2).map(([name]) => name), categories);

  // The arrows walk the whole list, not the chip, and leave the browser open.
  await load(view, 79);
  let since = await callCount(harness);
  await pressArrow(view, 'next');
  assert.equal(await lastLoaded(harness, since), 0);
  await view.until(() => document.querySelector('.control.preset select').value === '0');
  since = await callCount(harness);
  await pressArrow(view, 'previous');
  assert.equal(await lastLoaded(harness, since), 79);
  browser = await shown(view);
  assert.ok(browser.open);
  // Following the processor: the current mark and the header move with what loaded.
  await view.until((name) => document.querySelector('.preset-browser .browser-current').textContent === name, list[79].name);

  // Keyboard on the box opens the browser; a choice made on the box loads.
  await view.page.keyboard.press('Escape');
  assert.equal((await shown(view)).open, false);
  await view.page.focus(presetSelect);
  await view.page.keyboard.press('ArrowDown');
  assert.ok((await shown(view)).open);
  since = await callCount(harness);
  await view.page.selectOption(presetSelect, '5');
  assert.equal(await lastLoaded(harness, since), 5);
});

test('chips filter, the search stays inside the chip, counts and placeholder count the whole chip', async (t) => {
  const { view } = await openEditor(t, { userFolder: await userFolder(t) });
  const keys = (await presetList(view)).filter((entry) => entry.category === 'Keys');
  await openBrowser(view);
  await clickChip(view, 'Keys');
  let browser = await shown(view);
  assert.deepEqual(browser.rows, keys.map((entry) => entry.name));
  assert.equal(browser.placeholder, `Search ${keys.length} patches in Keys`);
  assert.deepEqual(browser.categories, []);
  const counts = browser.chips;

  // Two letters of a Keys name, in the other case, keep only the Keys presets that hold them.
  const fragment = keys[0].name.slice(1, 3);
  const typed = fragment === fragment.toUpperCase() ? fragment.toLowerCase() : fragment.toUpperCase();
  await search(view, typed);
  browser = await shown(view);
  assert.deepEqual(browser.rows, keys.filter((entry) => entry.name.toLowerCase().includes(typed.toLowerCase())).map((entry) => entry.name));
  assert.ok(browser.categories.every((category) => category === 'Keys') && browser.categories.length === browser.rows.length);
  assert.deepEqual(browser.chips, counts);
  assert.equal(browser.placeholder, `Search ${keys.length} patches in Keys`);
  assert.equal(await view.page.evaluate(() => document.activeElement.className), 'browser-search');

  // The search text stays across chips and shows as typed when nothing matches.
  await search(view, 'zq<b>x');
  assert.equal((await shown(view)).empty, 'Nothing in Keys matches \u201czq<b>x\u201d.');
  await clickChip(view, 'Favourites');
  browser = await shown(view);
  assert.equal(browser.empty, 'Nothing in \u2605 Favourites matches \u201czq<b>x\u201d.');
  assert.equal(browser.placeholder, 'Search 0 patches in \u2605 Favourites');
  await search(view, '   ');
  assert.equal((await shown(view)).empty, 'Nothing in \u2605 Favourites.');
});

test('stepping wraps among the visible rows and Randomize never repeats the current preset unless it is alone', async (t) => {
  const { harness, view } = await openEditor(t, { userFolder: await userFolder(t) });
  const bass = (await presetList(view)).filter((entry) => entry.category === 'Bass');
  await load(view, bass[bass.length - 1].index);
  await openBrowser(view);
  assert.equal((await shown(view)).chip, 'Bass');

  let since = await callCount(harness);
  await view.page.click('.preset-browser [aria-label="Next preset"]');
  assert.equal(await lastLoaded(harness, since), bass[0].index);
  await view.until((name) => document.querySelector('.browser-row.current')?.textContent.startsWith(name), bass[0].name);

  // From a preset the rows do not hold: Next loads the first row, Previous the last.
  const lead = (await presetList(view)).find((entry) => entry.category === 'Lead').index;
  for (const [button, expected] of [['Next preset', bass[0].index], ['Previous preset', bass[bass.length - 1].index]]) {
    await load(view, lead);
    since = await callCount(harness);
    await view.page.click(`.preset-browser [aria-label="${button}"]`);
    assert.equal(await lastLoaded(harness, since), expected, button);
    await view.until((index) => document.querySelector('.control.preset select').value === String(index), expected);
  }

  // Each roll waits for its preset to load, so that the next one rolls from there.
  for (let i = 0; i < 8; ++i) {
    const before = Number(await view.page.inputValue(presetSelect));
    since = await callCount(harness);
    await view.page.click('.browser-random');
    const pick = await lastLoaded(harness, since);
    assert.ok(bass.some((entry) => entry.index === pick) && pick !== before, `rolled ${pick} from ${before}`);
    await view.until((n) => document.querySelector('.control.preset select').value === String(n), pick);
  }
  await load(view, bass[bass.length - 1].index);

  await search(view, bass[bass.length - 1].name);
  assert.deepEqual((await shown(view)).rows, [bass[bass.length - 1].name]);
  since = await callCount(harness);
  await view.page.click('.browser-random');
  assert.equal(await lastLoaded(harness, since), bass[bass.length - 1].index);

  await search(view, 'nothing like this');
  since = await callCount(harness);
  await view.page.click('.browser-random');
  await view.page.click('.preset-browser [aria-label="Next preset"]');
  assert.deepEqual(await sent(harness, 'preset', since), []);
});

test('stars mark favourites by name; un-starring in Favourites removes the row at once', async (t) => {
  const folder = await userFolder(t);
  const { harness, view } = await openEditor(t, { userFolder: folder });
  const pads = (await presetList(view)).filter((entry) => entry.category === 'Pad');
  await openBrowser(view);
  await clickChip(view, 'Pad');
  const star = (name) => view.page.locator('.browser-row', { hasText: name }).locator('.row-star');

  await star(pads[1].name).click();
  await star(pads[3].name).click();
  assert.deepEqual(await star(pads[1].name).evaluate((element) => [element.textContent, element.title, element.getAttribute('aria-label'), element.getAttribute('aria-pressed')]),
    ['\u2605', 'Remove from favourites', `Remove ${pads[1].name} from favourites`, 'true']);
  assert.deepEqual(await star(pads[0].name).evaluate((element) => [element.textContent, element.title, element.getAttribute('aria-label')]),
    ['\u2606', 'Add to favourites', `Add ${pads[0].name} to favourites`]);
  // A click on the star does not load the row.
  assert.deepEqual(await sent(harness, 'preset'), []);

  await clickChip(view, 'Favourites');
  let browser = await shown(view);
  assert.deepEqual(browser.rows, [pads[1].name, pads[3].name]);
  assert.deepEqual(browser.chips[1], ['\u2605 Favourites', 2]);
  await star(pads[1].name).click();
  browser = await shown(view);
  assert.deepEqual(browser.rows, [pads[3].name]);
  assert.deepEqual(browser.chips[1], ['\u2605 Favourites', 1]);
  await eventually(async () => (await sent(harness, 'rate')).length === 3);
  assert.deepEqual((await sent(harness, 'rate')).map((args) => args.slice(1)), [[1, pads[1].name], [1, pads[3].name], [0, pads[1].name]]);

  // The stars live with the player's ratings: a fresh page shows the same favourites.
  await view.page.reload();
  await view.until(() => window.Engine && document.querySelectorAll('.control.preset option').length > 1);
  await openBrowser(view);
  await clickChip(view, 'Favourites');
  assert.deepEqual((await shown(view)).rows, [pads[3].name]);
});

test('the browser closes on Close, Escape and a press outside it and the preset box; Space inside is the host\'s', async (t) => {
  const { harness, view } = await openEditor(t, { userFolder: await userFolder(t) });
  await openBrowser(view);
  await view.page.click('.preset-browser .browser-close');
  assert.equal((await shown(view)).open, false);

  await openBrowser(view);
  await pressArrow(view, 'next');
  assert.equal((await shown(view)).open, true);
  await view.page.mouse.click(640, 470);
  assert.equal((await shown(view)).open, false);

  // Space on a row neither scrolls nor loads, and leaves no focus behind.
  await openBrowser(view);
  await view.page.focus('.browser-row');
  const since = await callCount(harness);
  await view.page.keyboard.press('Space');
  assert.equal(await view.page.evaluate(() => document.activeElement === document.body), true);
  assert.deepEqual(await sent(harness, 'preset', since), []);
  // The search box keeps its spaces.
  await view.page.focus('.browser-search');
  await view.page.keyboard.type('a b');
  assert.equal(await view.page.inputValue('.browser-search'), 'a b');
  await view.page.keyboard.press('Escape');
  assert.equal((await shown(view)).open, false);
});

test('saving a user preset trims its name, files it under User, loads it and leaves the browser on User', async (t) => {
  const folder = await userFolder(t);
  const { harness, view } = await openEditor(t, { userFolder: folder });
  await openBrowser(view);
  // The open browser covers the icon: a script presses it.
  await view.page.dispatchEvent('#save-user-preset', 'click');
  await view.until(() => document.activeElement?.classList.contains('dialog-input'));
  assert.equal(await view.page.textContent('.engine-dialog .dialog-note'), 'Saved to the User category.');

  // A blank name does nothing; a long one stops at 60 characters.
  await view.page.keyboard.type('   ');
  await view.page.keyboard.press('Enter');
  assert.deepEqual(await sent(harness, 'saveUser'), []);
  await view.page.fill('.dialog-input', '');
  await view.page.keyboard.type('  ' + 'Glass Choir '.repeat(6));
  const typed = await view.page.inputValue('.dialog-input');
  assert.equal(typed.length, 60);
  await view.page.click('.engine-dialog .dialog-save');
  await view.until(() => !document.querySelector('.engine-dialog'));

  const name = typed.trim();
  assert.deepEqual(await sent(harness, 'saveUser'), [['saveUser', name]]);
  const list = await presetList(view);
  const saved = list.find((entry) => entry.name === name);
  assert.deepEqual(saved, { name, index: 80, category: 'User' });
  assert.equal(await lastLoaded(harness, 0), 80);
  await view.until(() => document.querySelector('.control.preset select').value === '80');
  const browser = await shown(view);
  assert.equal(browser.open, true);
  assert.equal(browser.chip, 'User');
  assert.deepEqual(browser.rows, [name]);
  assert.equal(browser.current, name);
});

test('a failed save keeps the dialog open with its note and Save usable again', async (t) => {
  // A plain file where the user presets' folder belongs: nothing can be saved there.
  const folder = await userFolder(t);
  await writeFile(join(folder, 'User'), 'not a folder');
  const { harness, view } = await openEditor(t, { userFolder: folder });
  await view.page.click('#save-user-preset');
  await view.until(() => document.activeElement?.classList.contains('dialog-input'));
  await view.page.keyboard.type(' Lost Tone ');
  await view.page.keyboard.press('Enter');
  await view.until(() => document.querySelector('.engine-dialog .dialog-note').textContent !== 'Saved to the User category.');
  assert.equal(await view.page.textContent('.engine-dialog .dialog-note'), 'Could not save \u201cLost Tone\u201d.');
  assert.equal(await view.page.isDisabled('.engine-dialog .dialog-save'), false);
  assert.deepEqual(await sent(harness, 'init'), [['init']]);
});

test('a preset named like markup shows as typed and runs nothing', async (t) => {
  const folder = await userFolder(t);
  const { view } = await openEditor(t, { userFolder: folder });
  const name = '<img src=x onerror="window.owned=1">';
  await view.page.click('#save-user-preset');
  await view.until(() => document.activeElement?.classList.contains('dialog-input'));
  await view.page.keyboard.type(name);
  await view.page.keyboard.press('Enter');
  await view.until(() => !document.querySelector('.engine-dialog'));
  // The browser opens on the loaded preset's category, which the poll after the save reports.
  await view.until((typed) => document.querySelector('.control.preset select').selectedOptions[0]?.textContent === typed, name);
  await openBrowser(view);
  await search(view, '<img');
  const browser = await shown(view);
  assert.deepEqual(browser.rows, [name]);
  assert.equal(browser.header, name);
  assert.equal((await presetList(view)).at(-1).name, name);
  assert.equal(await view.page.evaluate(() => [document.querySelectorAll('#instrument img[src="x"]').length, window.owned]).then(JSON.stringify), '[0,null]');
});

test('opening on a preset outside the list or in "Init" lands on "Synth"', async (t) => {
  const harness = await startHarness(t, { pageOnly: true });
  // The page's address says which preset is loaded: 7 is outside the list, 0 is the Init one.
  const view = await openView(t, {
    harness,
    fakeNative: ([command]) => (command === 'init' || command === 'snapshot' ? {
      values: {}, preset: Number(location.hash.slice(1)), name: 'INIT', level: 0, held: [], bend: 8192, mod: 0,
      ...(command === 'init' ? {
        parameters: [], moduleLabels: {}, effects: [],
        presets: [['A', 'Init'], ['B', 'Keys'], ['C', 'Synth'], ['D', 'Synth']].map(([name, category]) => ({ name, category, rating: 0 })),
      } : {}),
    } : null),
  });
  for (const [preset, current] of [[7, null], [0, 'A']]) {
    await view.open(`marivelt-live.html?design=3#${preset}`);
    await view.page.reload();
    await view.until(() => document.querySelectorAll('.control.preset option').length === 4);
    await openBrowser(view);
    const browser = await shown(view);
    assert.equal(browser.chip, 'Synth', `preset ${preset}`);
    assert.deepEqual(browser.rows, ['C', 'D']);
    assert.equal(browser.header, current ?? '');
  }
});

// A bank of two presets in each of the program's categories and "User", the current one the user
// preset whose name is longer than the face's preset box.
const OVERLONG = 'A user preset whose name runs well past the preset box';
async function openOnUserPreset(t) {
  const harness = await startHarness(t, { pageOnly: true });
  const view = await openView(t, {
    harness,
    fakeNative: ([command]) => (command === 'init' || command === 'snapshot' ? {
      values: {}, preset: 23, name: 'USER', level: 0, held: [], bend: 8192, mod: 0,
      ...(command === 'init' ? {
        parameters: [], moduleLabels: {}, effects: [],
        presets: ['Init', 'Keys', 'Bass', 'Lead', 'Pad', 'Brass', 'Strings', 'Organ', 'Sequence', 'Synth', 'Texture', 'User']
          .flatMap((category) => [1, 2].map((n) => ({
            name: category === 'User' && n === 2 ? 'A user preset whose name runs well past the preset box' : category + ' ' + n, category, rating: 0,
          }))),
      } : {}),
    } : null),
  });
  await view.open('marivelt-live.html?design=3');
  await view.until((name) => document.querySelector('.control.preset select').selectedOptions[0]?.textContent === name, OVERLONG);
  await view.uncovered();
  return view;
}

test('the program\'s preset box: no border, 21 px text in its amber, an overlong name cut with an ellipsis before the arrows', async (t) => {
  const view = await openOnUserPreset(t);
  const style = await view.page.evaluate(() => {
    const box = getComputedStyle(document.querySelector('.control.preset'));
    const list = getComputedStyle(document.querySelector('.control.preset select'));
    return { border: box.borderTopWidth + box.borderRightWidth + box.borderBottomWidth + box.borderLeftWidth,
      size: list.fontSize, colour: list.color, overflow: list.textOverflow, wrap: list.whiteSpace };
  });
  assert.deepEqual(style, { border: '0px0px0px0px', size: '21px', colour: 'rgb(244, 211, 149)', overflow: 'ellipsis', wrap: 'nowrap' });

  // The arrows look the same beside the overlong name as beside a short one (inside their edges, where
  // the scaled boxes share a pixel).
  const arrows = () => Promise.all(['previous', 'next'].map(async (which) => {
    const box = await view.page.locator(`.control.preset .preset-step.${which}`).boundingBox();
    return view.page.screenshot({ clip: { x: box.x + 2, y: box.y, width: box.width - 4, height: box.height } });
  }));
  await view.page.evaluate(() => document.fonts.ready);
  const besideOverlong = await arrows();
  await mkdir(screenshots, { recursive: true });
  await view.page.locator('.control.preset').screenshot({ path: screenshots + 'preset-box-overlong.png' });
  await view.page.evaluate(() => { document.querySelector('.control.preset select').selectedOptions[0].textContent = 'Pad 1'; });
  assert.ok((await arrows()).every((shot, i) => shot.equals(besideOverlong[i])), 'the overlong name reaches under an arrow');
});

test('the browser opens with its chosen chip whole in the rail at every window size', async (t) => {
  const view = await openOnUserPreset(t);
  for (const [width, height] of [[1024, 383], [1280, 478], [1840, 687], [2048, 765]]) {
    await view.page.setViewportSize({ width, height });
    await openBrowser(view);
    await view.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => document.fonts.ready.then(() => requestAnimationFrame(resolve)))));
    const seen = await view.page.evaluate(() => {
      const chip = document.querySelector('.browser-chip.current').getBoundingClientRect();
      const rail = document.querySelector('.browser-rail').getBoundingClientRect();
      return { chip: document.querySelector('.browser-chip.current .chip-name').textContent,
        inside: chip.top >= rail.top - 0.5 && chip.bottom <= rail.bottom + 0.5, instrumentScroll: document.getElementById('instrument').scrollTop };
    });
    assert.deepEqual(seen, { chip: 'User', inside: true, instrumentScroll: 0 }, `${width} x ${height}`);
    if (width === 1280) await view.page.screenshot({ path: screenshots + 'preset-browser-user-chip.png' });
    await view.page.keyboard.press('Escape');
    await view.until(() => document.querySelector('.preset-browser').hidden);
  }
});

test('the browser draws in Instrument Serif and IBM Plex Mono from the page archive', async (t) => {
  const view = await openOnUserPreset(t);
  await openBrowser(view);
  await view.page.evaluate(() => document.fonts.ready);
  const type = await view.page.evaluate(() => {
    const family = (selector) => getComputedStyle(document.querySelector(selector)).fontFamily;
    const face = (name) => [...document.fonts].find((font) => font.family.replace(/"/g, '') === name)?.status ?? 'not declared';
    return {
      title: family('.browser-title'), chip: family('.browser-chip .chip-name'), count: family('.browser-chip .chip-count'),
      serif: face('InstrumentSerif'), mono: face('IBM Plex Mono'),
    };
  });
  assert.deepEqual(type, {
    title: 'InstrumentSerif, Georgia, serif', chip: 'InstrumentSerif, Georgia, serif', count: '"IBM Plex Mono", ui-monospace, monospace',
    serif: 'loaded', mono: 'loaded',
  });
  await mkdir(screenshots, { recursive: true });
  await view.page.screenshot({ path: screenshots + 'preset-browser-type.png' });
});
