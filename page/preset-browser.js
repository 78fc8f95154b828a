// The page's presets: the face's preset box and arrows, the preset browser (a category rail and the
// presets of the chosen chip), favourites, stepping, Randomize, and saving the current sound as a
// user preset. A preset is addressed by its position in the init snapshot's list; the page learns
// what loaded from the next poll. Every name reaches the page as text, never as markup.
//
// The bridge hands in: data (presets, preset), call(command, ...args) and apply(reply).

const ALL = "All";
const FAVOURITES = "\u2605 Favourites";
const USER = "User";
const INIT = "Init";
const OPENING_FALLBACK = "Synth";
const STAR_ON = "\u2605";
const STAR_OFF = "\u2606";
const NAME_LIMIT = 60;
const SVG = "http://www.w3.org/2000/svg";
// A floppy disk drawn as an outline on a 24-unit grid: a page with a cut corner, the shutter, the label.
const FLOPPY_PATHS = ["M4 3.5h12.5l3.5 3.5v13.5H4z", "M8 3.5v5h7v-5", "M7 20.5v-7h10v7"];

function el(tag, { className, attrs, text } = {}, children = []) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  for (const [name, value] of Object.entries(attrs || {})) element.setAttribute(name, value);
  if (text !== undefined) element.textContent = text;
  children.forEach((child) => element.appendChild(child));
  return element;
}
// Scrolls what holds the element just far enough to show it whole, once the panel has its layout and
// the fonts it asked for (which set the rows' heights) have come.
const revealOnNextFrame = (element) => requestAnimationFrame(() => document.fonts.ready.then(() => {
  if (element.isConnected) element.scrollIntoView({ block: "nearest", inline: "nearest" });
}));
const button = (className, text, attrs = {}) => el("button", { className, text, attrs: { type: "button", ...attrs } });

export function createPresetBrowser(bridge) {
  const instrument = document.getElementById("instrument");
  const presetBox = document.querySelector(".control.preset");

  // State kept for the page's life.
  let browserCat = ALL;
  let browserFilter = "";
  let browserRendered = null;
  let dialog = null;

  const presets = () => (Array.isArray(bridge.data.presets) ? bridge.data.presets : []);
  const current = () => bridge.data.preset;
  const currentEntry = () => presets()[current()] || null;
  const isFav = (preset) => Number(preset.rating) > 0;
  const categories = () => [...new Set(presets().map((preset) => preset.category))];
  const chips = () => [ALL, FAVOURITES, ...categories()];
  const inCategory = (preset, chip) => chip === ALL || (chip === FAVOURITES ? isFav(preset) : preset.category === chip);
  const chipSize = (chip) => presets().filter((preset) => inCategory(preset, chip)).length;
  const searchText = () => browserFilter.trim().toLowerCase();

  // Rows as {preset, index}, in list order.
  function visibleRows() {
    const search = searchText();
    return presets().map((preset, index) => ({ preset, index }))
      .filter(({ preset }) => inCategory(preset, browserCat) && (!search || String(preset.name).toLowerCase().includes(search)));
  }

  const load = (index) => bridge.call("preset", index);

  // ---- Preset box ------------------------------------------------------------------------------------

  // Fresh copies drop the face's own handlers: from here the box speaks to the processor.
  const takeOver = (element) => {
    const fresh = element.cloneNode(true);
    element.replaceWith(fresh);
    return fresh;
  };
  const select = takeOver(presetBox.querySelector("select"));
  const previous = takeOver(presetBox.querySelector(".preset-step.previous"));
  const next = takeOver(presetBox.querySelector(".preset-step.next"));

  function fillPresetSelect() {
    const groups = new Map();
    presets().forEach((preset, index) => {
      if (!groups.has(preset.category)) groups.set(preset.category, el("optgroup", { attrs: { label: String(preset.category) } }));
      groups.get(preset.category).appendChild(new Option(String(preset.name), String(index)));
    });
    select.replaceChildren(...groups.values());
    selectCurrent();
  }

  function selectCurrent() {
    const wanted = presets()[current()] ? String(current()) : "";
    if (select.value !== wanted) select.value = wanted;
  }

  function stepWhole(delta) {
    const count = presets().length;
    if (!count) return;
    const index = current();
    if (!Number.isInteger(index) || index < 0 || index >= count) load(delta > 0 ? 0 : count - 1);
    else load((index + delta + count) % count);
  }

  select.addEventListener("mousedown", (event) => {
    event.preventDefault();
    openBrowser();
  });
  select.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" && event.key !== "ArrowDown") return;
    event.preventDefault();
    openBrowser();
  });
  select.addEventListener("change", () => { if (select.value !== "") load(Number(select.value)); });
  previous.addEventListener("click", () => stepWhole(-1));
  next.addEventListener("click", () => stepWhole(1));

  // ---- Browser ---------------------------------------------------------------------------------------

  const panel = el("div", { className: "preset-browser", attrs: { role: "dialog", "aria-modal": "false", "aria-label": "Presets" } });
  panel.hidden = true;
  instrument.appendChild(panel);
  let search = null;
  let rail = null;
  let list = null;
  let currentName = null;

  const isOpen = () => !panel.hidden;

  function openBrowser() {
    const preset = currentEntry();
    if (preset && preset.category && preset.category !== INIT) browserCat = preset.category;
    else browserCat = categories().includes(OPENING_FALLBACK) ? OPENING_FALLBACK : ALL;
    panel.hidden = false;
    renderBrowser();
  }

  function closeBrowser() {
    panel.hidden = true;
  }

  function renderBrowser() {
    if (!isOpen()) return;
    browserRendered = current();
    const back = button("browser-step", "\u2039", { "aria-label": "Previous preset" });
    const forward = button("browser-step", "\u203a", { "aria-label": "Next preset" });
    back.addEventListener("click", () => step(-1));
    forward.addEventListener("click", () => step(1));
    currentName = el("span", { className: "browser-current", text: currentEntry() ? String(currentEntry().name) : "" });
    search = el("input", { className: "browser-search", attrs: { type: "search", "aria-label": "Search presets", spellcheck: "false" } });
    search.value = browserFilter;
    search.addEventListener("input", () => {
      browserFilter = search.value;
      renderRail();
      renderList();
    });
    const randomize = button("browser-random", "Randomize", { title: "Load a random patch from what is listed", "aria-label": "Load a random preset" });
    randomize.addEventListener("click", randomizeRow);
    const close = button("browser-close", "Close", { "aria-label": "Close presets" });
    close.addEventListener("click", closeBrowser);
    const header = el("div", { className: "browser-header" }, [
      el("h2", { className: "browser-title", text: "Presets" }), back, currentName, forward, search, randomize, close,
    ]);
    rail = el("div", { className: "browser-rail", attrs: { role: "listbox", "aria-label": "Categories" } });
    list = el("div", { className: "browser-list", attrs: { role: "listbox", "aria-label": "Presets" } });
    panel.replaceChildren(header, el("div", { className: "browser-body" }, [rail, list]));
    renderRail();
    renderList();
  }

  function renderRail() {
    const size = chipSize(browserCat);
    search.placeholder = "Search " + size + (size === 1 ? " patch in " : " patches in ") + browserCat;
    let chosenChip = null;
    rail.replaceChildren(...chips().map((chip) => {
      const chosen = chip === browserCat;
      const chipButton = el("button", {
        className: "browser-chip" + (chosen ? " current" : ""),
        attrs: { type: "button", role: "option", "aria-selected": String(chosen), ...(chosen ? { "aria-current": "true" } : {}) },
      }, [
        el("span", { className: "chip-name", text: String(chip) }),
        el("span", { className: "chip-count", text: String(chipSize(chip)) }),
        el("span", { className: "chip-glyph", text: "\u203a", attrs: { "aria-hidden": "true" } }),
      ]);
      chipButton.addEventListener("click", () => {
        browserCat = chip;
        renderRail();
        renderList();
      });
      if (chosen) chosenChip = chipButton;
      return chipButton;
    }));
    if (chosenChip) revealOnNextFrame(chosenChip);
  }

  function renderList() {
    const rows = visibleRows();
    if (!rows.length) {
      const text = searchText() ? "Nothing in " + browserCat + " matches \u201c" + browserFilter + "\u201d." : "Nothing in " + browserCat + ".";
      list.replaceChildren(el("p", { className: "browser-empty", text }));
      return;
    }
    let currentRow = null;
    list.replaceChildren(...rows.map(({ preset, index }) => {
      const chosen = index === current();
      const name = String(preset.name);
      const row = el("button", {
        className: "browser-row" + (chosen ? " current" : ""),
        attrs: { type: "button", role: "option", "aria-selected": String(chosen), ...(chosen ? { "aria-current": "true" } : {}) },
      }, [el("span", { className: "row-name", text: name })]);
      const fav = isFav(preset);
      const star = el("span", {
        className: "row-star" + (fav ? " on" : ""),
        text: fav ? STAR_ON : STAR_OFF,
        attrs: {
          role: "button", tabindex: "0", title: fav ? "Remove from favourites" : "Add to favourites",
          "aria-label": fav ? "Remove " + name + " from favourites" : "Add " + name + " to favourites", "aria-pressed": String(fav),
        },
      });
      star.addEventListener("click", (event) => {
        event.stopPropagation();
        toggleStar(preset);
      });
      star.addEventListener("keydown", (event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        event.stopPropagation();
        toggleStar(preset);
      });
      row.appendChild(star);
      if (searchText()) row.appendChild(el("span", { className: "row-category", text: String(preset.category) }));
      row.addEventListener("click", () => {
        load(index);
        row.blur();
      });
      if (chosen) currentRow = row;
      return row;
    }));
    if (currentRow) revealOnNextFrame(currentRow);
  }

  // The star is the player's own, kept by name: starring never edits a preset.
  function toggleStar(preset) {
    const rating = isFav(preset) ? 0 : 1;
    preset.rating = rating;
    bridge.call("rate", rating, preset.name);
    renderRail();
    renderList();
  }

  function step(delta) {
    const rows = visibleRows();
    if (!rows.length) return;
    let position = rows.findIndex(({ index }) => index === current());
    if (position < 0) position = delta > 0 ? -1 : 0;
    load(rows[(position + delta + rows.length) % rows.length].index);
  }

  function randomizeRow() {
    const rows = visibleRows();
    if (!rows.length) return;
    const choices = rows.length > 1 ? rows.filter(({ index }) => index !== current()) : rows;
    load(choices[Math.floor(Math.random() * choices.length)].index);
  }

  // An apply that finds a different preset loaded moves the current mark and the header's name.
  function followProcessor() {
    if (isOpen() && current() !== browserRendered) renderBrowser();
  }

  // Closing: Escape, or a press outside the browser and the preset box (and a save dialog over the
  // browser), seen before any other handler.
  window.addEventListener("pointerdown", (event) => {
    if (!isOpen() || [panel, presetBox, dialog].some((element) => element && element.contains(event.target))) return;
    closeBrowser();
  }, true);
  window.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || !isOpen()) return;
    event.preventDefault();
    closeBrowser();
  }, true);
  // Space is the host's transport: auditioning and then pressing it never scrolls or presses here.
  panel.addEventListener("keydown", (event) => {
    if (event.key !== " " || event.target === search) return;
    event.preventDefault();
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  });

  // ---- Saving a user preset --------------------------------------------------------------------------

  const saveIcon = button("save-user-preset", undefined, { id: "save-user-preset", title: "Save user preset", "aria-label": "Save user preset" });
  const icon = document.createElementNS(SVG, "svg");
  icon.setAttribute("viewBox", "0 0 24 24");
  icon.setAttribute("aria-hidden", "true");
  for (const d of FLOPPY_PATHS) {
    const path = document.createElementNS(SVG, "path");
    path.setAttribute("d", d);
    icon.appendChild(path);
  }
  saveIcon.appendChild(icon);
  saveIcon.addEventListener("click", openSaveDialog);
  instrument.appendChild(saveIcon);

  function showDialog(title, content) {
    if (dialog) dialog.remove();
    const close = button("dialog-close", "Close");
    const box = el("div", { className: "engine-dialog", attrs: { role: "dialog", "aria-label": title } }, [
      el("div", { className: "dialog-head" }, [el("h2", { text: title }), close]),
      ...content,
    ]);
    close.addEventListener("click", () => { box.remove(); if (dialog === box) dialog = null; });
    instrument.appendChild(box);
    dialog = box;
    return box;
  }

  function openSaveDialog() {
    const input = el("input", { className: "dialog-input", attrs: { type: "text", placeholder: "Preset name", maxlength: String(NAME_LIMIT), "aria-label": "Preset name" } });
    const note = el("p", { className: "dialog-note", text: "Saved to the User category." });
    const save = button("dialog-save", "Save");
    const box = showDialog("Save user preset", [input, note, save]);
    async function submit() {
      const name = input.value.trim();
      if (!name || save.disabled) return;
      save.disabled = true;
      if (await saveUserPreset(input.value)) {
        box.remove();
        if (dialog === box) dialog = null;
      } else {
        save.disabled = false;
        note.textContent = "Could not save \u201c" + name + "\u201d.";
      }
    }
    save.addEventListener("click", submit);
    input.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      submit();
    });
    setTimeout(() => input.focus(), 0);
  }

  async function saveUserPreset(text) {
    const name = String(text).trim();
    if (!name) return false;
    const reply = await bridge.call("saveUser", name);
    if (!reply || reply.saved !== true) return false;
    bridge.apply(await bridge.call("init"));
    fillPresetSelect();
    const index = presets().findIndex((preset) => preset.name === name && preset.category === USER);
    if (index >= 0) {
      await load(index);
      browserCat = USER;
    }
    if (isOpen()) {
      renderRail();
      renderList();
    }
    return true;
  }

  fillPresetSelect();
  return { selectCurrent, followProcessor };
}
