// The effect-module rack: eight enamel faceplate cards with a bypass dot, a Mix knob, a model
// selector and a detail face each. It knows nothing of the processor: the bridge hands it values and
// labels and receives every change the user makes, in panel units (knobs 0 to 10, indices, booleans).
(function () {
  "use strict";

  // Without a graphics processor the compositor copies every canvas at every frame, changed or not;
  // a desynchronized canvas it takes as it stands, and these change only now and then.
  const ON_SCREEN = { desynchronized: true };

  const DATA = "module-review-data.json";
  const SVG = "http://www.w3.org/2000/svg";
  const SHEET = { href: "assets/atelier-logos/generated-sheet.png", width: 1024, height: 1536 };
  const DECALS = {
    Drive: [25, 209, 480, 188],
    Lofi: [535, 211, 463, 188],
    Chop: [23, 515, 480, 186],
    Grain: [537, 510, 465, 197],
    Vibe: [25, 796, 478, 219],
    Scan: [537, 850, 464, 129],
    Delay: [25, 1176, 477, 191],
    Space: [514, 1151, 493, 216],
  };
  const PLATE_FOLDER = "assets/module-redesign/detail-";
  const TALL_PLATES = new Set(["amber", "olive"]);
  const LIGHT_PLATE = "ivory";
  const CARD_CENTRES = [6.73828125, 18.96972656, 31.34765625, 43.75, 56.10351563, 68.53027344, 80.98144531, 93.359375];
  const CARD_WIDTH = 11.328125;
  const EFFECTS_PAGE = "2";

  const KNOB_KEYS = ["A", "B", "C", "D", "E", "F"];
  const SWITCH_KEYS = ["S1", "S2"];
  const LABEL_KEYS = [...KNOB_KEYS, ...SWITCH_KEYS, "Sel"];
  const START_STATE = { On: false, Model: 0, A: 5, B: 5, C: 5, D: 5, E: 5, F: 5, S1: false, S2: false, Sel: 0, Mix: 5 };
  const REBUILDING_KEYS = ["Model", "S1", "S2", "Sel"];
  const KNOB_MAX = 10;
  const KNOB_MIDDLE = 5;
  const DRAG_STEP = 0.062;
  const FINE_DRAG_STEP = 0.008;
  const KEY_STEP = 0.1;
  const FINE_KEY_STEP = 0.01;
  const CHOP_DIVISIONS = ["1/1", "1/2", "1/4", "1/8", "1/16", "1/32"];
  const PITCH_SPAN = 2.4;
  const PITCH_CENTRE = 12;
  const PATINA_SIZE = 384;
  const PATINA_START = -135;
  const PATINA_DEGREES_PER_UNIT = 27;
  const FALLBACK_CHOICES = ["Choice 1", "Choice 2", "Choice 3"];
  const FIXED_TITLES = {
    bbd: "BBD", eq: "EQ", "op amp": "OP Amp", "jun-6": "Jun-6", "bl-20": "BL-20",
    hp: "HP", lp: "LP", bp: "BP", "ping pong": "Ping-Pong", "ping-pong": "Ping-Pong",
  };
  const MENU = { gapBelowPanel: 24, gapAboveKeys: 8, margin: 12, topInset: 6, belowButton: 5 };

  // Fixed forms first; otherwise every word (letters, digits, underscores) starts in upper case.
  function toTitle(label) {
    const text = String(label);
    if (Object.prototype.hasOwnProperty.call(FIXED_TITLES, text)) return FIXED_TITLES[text];
    return text.replace(/\w+/g, (word) => word.charAt(0).toUpperCase() + word.slice(1));
  }

  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const roundHalfUp = (v) => Math.floor(v + 0.5);

  function el(tag, { className, attrs, text } = {}, children = []) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (attrs) for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
    if (text !== undefined) node.textContent = text;
    children.forEach((child) => node.appendChild(child));
    return node;
  }
  function setAttr(node, name, value) {
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
  }
  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  function fetchData() {
    return fetch(DATA).then((response) => {
      if (!response.ok) throw new Error("Cannot load " + DATA);
      return response.json();
    });
  }

  function required(selector) {
    const found = document.querySelector(selector);
    if (!found) throw new Error("Missing page element " + selector);
    return found;
  }

  function build(data) {
    const panel = required("#advanced");
    const instrument = required("#instrument");
    const keys = required("#keys");
    const tabButtons = [...panel.querySelectorAll("[data-page]")];
    if (tabButtons.length === 0) throw new Error("Missing Advanced tab buttons");
    if (!Array.isArray(data.modules) || data.modules.length === 0) throw new Error("No modules in " + DATA);

    const records = data.modules.map((record) => ({ ...record, models: Array.isArray(record.models) ? [...record.models] : [] }));
    const byName = new Map(records.map((record) => [record.name, record]));
    const states = new Map(records.map((record) => [record.name, { ...START_STATE }]));
    // Controls of each module that a refresh repaints: cards and the open detail face alike.
    const views = new Map(records.map((record) => [record.name, { dots: [], knobs: [], models: [] }]));
    let clipCount = 0;
    let openDetail = null;
    let openMenu = null;

    // ---- Write-through -------------------------------------------------------------------------

    function setThrough(name, key, value) {
      const state = states.get(name);
      if (state[key] === value) return;
      state[key] = value;
      const engine = window.MariveltEngine;
      if (!engine || typeof engine.writeModule !== "function") return;
      try {
        engine.writeModule(name, key, value);
      } catch (error) {
        console.error(error);
      }
    }

    // ---- Drawings --------------------------------------------------------------------------------

    function decal(name) {
      const [x, y, w, h] = DECALS[name] || [0, 0, SHEET.width, SHEET.height];
      const id = "review-ink-" + clipCount++;
      const svg = document.createElementNS(SVG, "svg");
      svg.setAttribute("viewBox", `${x} ${y} ${w} ${h}`);
      svg.setAttribute("preserveAspectRatio", "xMidYMid meet");
      svg.setAttribute("aria-hidden", "true");
      const clip = document.createElementNS(SVG, "clipPath");
      clip.setAttribute("id", id);
      const rect = document.createElementNS(SVG, "rect");
      for (const [attr, value] of Object.entries({ x, y, width: w, height: h })) rect.setAttribute(attr, value);
      clip.appendChild(rect);
      const image = document.createElementNS(SVG, "image");
      for (const [attr, value] of Object.entries({ href: SHEET.href, x: 0, y: 0, width: SHEET.width, height: SHEET.height, "clip-path": `url(#${id})` })) {
        image.setAttribute(attr, value);
      }
      image.addEventListener("error", () => image.remove(), { once: true });
      svg.append(clip, image);
      return el("div", { className: "module-logo", attrs: { "data-module": name, role: "img", "aria-label": name } }, [svg]);
    }

    // ---- Knobs -------------------------------------------------------------------------------------

    function readoutText(name, key, label, v) {
      if (name === "Chop" && key === "A") {
        const division = CHOP_DIVISIONS[clamp(roundHalfUp(v / 2), 0, CHOP_DIVISIONS.length - 1)];
        return { shown: division, spoken: division };
      }
      if (label === "pitch") {
        const count = roundHalfUp(v * PITCH_SPAN - PITCH_CENTRE);
        const shown = (count > 0 ? "+" : "") + count;
        return { shown, spoken: shown + " semitones" };
      }
      return { shown: v.toFixed(1), spoken: v.toFixed(2) };
    }

    function paintKnob(knob) {
      const v = states.get(knob.name)[knob.key];
      if (knob.painted === v) return;
      knob.painted = v;
      const { shown, spoken } = readoutText(knob.name, knob.key, knob.label, v);
      window.HeritageKnob.setValue(knob.element, v * 10);
      setAttr(knob.element, "aria-valuenow", v.toFixed(2));
      setAttr(knob.element, "aria-valuetext", spoken);
      setText(knob.output, shown);
      if (knob.patina) knob.patina.style.transform = `rotate(${PATINA_START + PATINA_DEGREES_PER_UNIT * v}deg)`;
    }

    function patinaCopy() {
      const wear = document.querySelector("#controls .atelier-patina");
      if (!wear || !wear.width || !wear.height) return null;
      const canvas = el("canvas", { className: "module-patina", attrs: { "aria-hidden": "true", width: PATINA_SIZE, height: PATINA_SIZE } });
      try {
        canvas.getContext("2d", ON_SCREEN).drawImage(wear, 0, 0, PATINA_SIZE, PATINA_SIZE);
      } catch (error) {
        return null;
      }
      return canvas;
    }

    function changeKnob(knob, value) {
      const v = Number(value);
      setThrough(knob.name, knob.key, clamp(Number.isNaN(v) ? 0 : v, 0, KNOB_MAX));
      sync(knob.name);
    }

    function knobControl(name, key, label, list) {
      const element = el("div", {
        className: "module-knob",
        attrs: {
          role: "slider", tabindex: "0", "aria-label": name + " " + label, "aria-orientation": "vertical",
          "aria-valuemin": "0", "aria-valuemax": String(KNOB_MAX), "data-module": name, "data-key": key,
        },
      });
      const output = el("output", { className: "module-readout", attrs: { "data-key": key } });
      const wrap = el("div", { className: "module-knob-wrap" }, [element]);
      const knob = { name, key, label, element, output, patina: patinaCopy(), painted: null };
      if (knob.patina) element.appendChild(knob.patina);
      window.HeritageKnob.mount(element);

      let drag = null;
      element.addEventListener("pointerdown", (event) => {
        if (event.button !== 0) return;
        element.setPointerCapture(event.pointerId);
        drag = { y: event.clientY, value: states.get(name)[key] };
        event.preventDefault();
      });
      element.addEventListener("pointermove", (event) => {
        if (!drag) return;
        const step = event.shiftKey ? FINE_DRAG_STEP : DRAG_STEP;
        const sum = clamp(drag.value + (drag.y - event.clientY) * step, 0, KNOB_MAX);
        drag = { y: event.clientY, value: sum };
        changeKnob(knob, sum);
      });
      for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) element.addEventListener(type, () => { drag = null; });
      element.addEventListener("keydown", (event) => {
        const step = event.shiftKey ? FINE_KEY_STEP : KEY_STEP;
        const current = states.get(name)[key];
        const next = { ArrowUp: current + step, ArrowRight: current + step, ArrowDown: current - step, ArrowLeft: current - step, Home: 0, End: KNOB_MAX }[event.key];
        if (next === undefined) return;
        event.preventDefault();
        event.stopPropagation();
        changeKnob(knob, Math.round(next * 100) / 100);
      });
      element.addEventListener("dblclick", () => changeKnob(knob, KNOB_MIDDLE));

      list.push(knob);
      views.get(name).knobs.push(knob);
      paintKnob(knob);
      return el("div", { className: "module-knob-area", attrs: { "data-key": key } }, [wrap, output]);
    }

    // ---- Choice menu ---------------------------------------------------------------------------------

    function closeMenu({ focusButton = false } = {}) {
      if (!openMenu) return;
      const { menu, button } = openMenu;
      openMenu = null;
      menu.remove();
      setAttr(button, "aria-expanded", "false");
      if (focusButton) button.focus({ preventScroll: true });
    }

    function placeMenu(menu, button) {
      const plane = instrument.getBoundingClientRect();
      const s = plane.width / 2048 || 1;
      const own = button.getBoundingClientRect();
      const area = panel.getBoundingClientRect();
      const keyboard = keys.getBoundingClientRect();
      const offset = (y) => (y - plane.top) / s;
      menu.style.left = (own.left - plane.left) / s + "px";
      menu.style.minWidth = own.width / s + "px";
      const limit = Math.min(area.bottom + MENU.gapBelowPanel * s, keyboard.top - MENU.gapAboveKeys * s);
      menu.style.maxHeight = (limit - area.top) / s - MENU.margin + "px";
      const top = Math.max(offset(area.top) + MENU.topInset, Math.min(offset(own.bottom) + MENU.belowButton, offset(limit) - menu.offsetHeight));
      menu.style.top = top + "px";
    }

    function openChoiceMenu(button, items, current, onPick) {
      closeMenu();
      const menu = el("div", { className: "module-menu", attrs: { role: "menu", "aria-label": button.getAttribute("aria-label") + " choices" } });
      const entries = items.map((item, index) => {
        const entry = el("button", {
          className: "module-menu-item",
          attrs: { type: "button", role: "menuitemradio", "aria-checked": String(index === current), tabindex: "-1" },
          text: toTitle(item),
        });
        entry.addEventListener("click", () => {
          closeMenu();
          onPick(index);
          button.focus({ preventScroll: true });
        });
        return entry;
      });
      menu.append(...entries);
      menu.addEventListener("keydown", (event) => {
        const at = entries.indexOf(document.activeElement);
        const count = entries.length;
        let next = null;
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          closeMenu({ focusButton: true });
          return;
        }
        if (event.key === "ArrowDown") next = (at + 1) % count;
        else if (event.key === "ArrowUp") next = (at - 1 + count) % count;
        else if (event.key === "Home") next = 0;
        else if (event.key === "End") next = count - 1;
        if (next === null || count === 0) return;
        event.preventDefault();
        event.stopPropagation();
        entries[next].focus();
      });
      (document.getElementById("instrument") || document.body).appendChild(menu);
      openMenu = { menu, button };
      setAttr(button, "aria-expanded", "true");
      placeMenu(menu, button);
      const focused = entries[current] || entries[0];
      if (focused) focused.focus({ preventScroll: true });
    }

    // A press outside the menu and its button, or a resize, closes it.
    document.addEventListener("pointerdown", (event) => {
      if (openMenu && !openMenu.menu.contains(event.target) && !openMenu.button.contains(event.target)) closeMenu();
    }, true);
    window.addEventListener("resize", () => closeMenu());

    // ---- Dots, selectors, switches -------------------------------------------------------------------

    function powerDot(name) {
      const dot = el("button", {
        className: "module-power",
        attrs: { type: "button", "data-power-for": name, "aria-label": name + " On", title: name + " bypass", "aria-pressed": "false" },
      });
      dot.addEventListener("click", () => {
        if (typeof window.MariveltModulePower === "function") {
          window.MariveltModulePower(name);
          return;
        }
        setThrough(name, "On", !states.get(name).On);
        sync(name);
      });
      views.get(name).dots.push(dot);
      return dot;
    }

    function modelLabel(name) {
      const models = byName.get(name).models;
      const label = models[states.get(name).Model];
      return label === undefined ? "" : toTitle(label);
    }

    function modelSelector(name) {
      const button = el("button", {
        className: "module-model",
        attrs: { type: "button", "data-model-for": name, "aria-label": name + " model", "aria-haspopup": "menu", "aria-expanded": "false" },
        text: modelLabel(name),
      });
      button.addEventListener("click", () => {
        openChoiceMenu(button, byName.get(name).models, states.get(name).Model, (index) => {
          setThrough(name, "Model", index);
          sync(name);
          if (openDetail === name) renderDetail(name);
        });
      });
      views.get(name).models.push(button);
      return button;
    }

    // ---- Refresh ---------------------------------------------------------------------------------------

    function sync(name) {
      const state = states.get(name);
      const view = views.get(name);
      view.dots.forEach((dot) => setAttr(dot, "aria-pressed", String(Boolean(state.On))));
      view.knobs.forEach(paintKnob);
      const label = modelLabel(name);
      view.models.forEach((button) => setText(button, label));
    }

    // ---- Cards -------------------------------------------------------------------------------------------

    const rack = el("div", { className: "hardware-page module-rack" });
    const cardKnobs = [];
    records.forEach((record, index) => {
      const name = record.name;
      const more = el("button", {
        className: "module-more",
        attrs: { type: "button", "aria-label": name + " details", "aria-expanded": "false" },
      });
      more.addEventListener("click", () => renderDetail(name));
      const card = el("section", {
        className: "module-card" + (record.plate === LIGHT_PLATE ? " light" : ""),
        attrs: { "aria-label": name + " effect", "data-module": name },
      }, [
        decal(name),
        powerDot(name),
        more,
        knobControl(name, "Mix", "Mix", cardKnobs),
        el("span", { className: "module-mix-caption", text: "Mix" }),
        modelSelector(name),
      ]);
      card.style.left = (CARD_CENTRES[index] !== undefined ? CARD_CENTRES[index] : (index + 0.5) * CARD_WIDTH) + "%";
      card.style.width = CARD_WIDTH + "%";
      rack.appendChild(card);
    });

    // ---- Detail face -------------------------------------------------------------------------------------

    const detail = el("div", { className: "module-detail" });
    detail.hidden = true;
    const back = el("button", { className: "module-back", attrs: { type: "button" }, text: "‹ Effects" });
    back.hidden = true;
    const stateNote = el("div", { className: "module-state-note", text: "8 PERMANENT MODULES" });
    panel.append(detail, back, stateNote);
    let detailKnobs = [];

    function forgetDetailControls() {
      for (const view of views.values()) {
        view.dots = view.dots.filter((dot) => !detail.contains(dot));
        view.knobs = view.knobs.filter((knob) => !detail.contains(knob.element));
        view.models = view.models.filter((button) => !detail.contains(button));
      }
      detailKnobs.forEach((knob) => window.HeritageKnob.unmount(knob.element));
      detailKnobs = [];
      detail.replaceChildren();
    }

    function labelsFor(record) {
      if (record.modelLabels === undefined) return data.detailFixture || {};
      const labels = Array.isArray(record.modelLabels) ? record.modelLabels[states.get(record.name).Model] : undefined;
      return labels || {};
    }

    function selectorText(record, index) {
      const choices = record.selectorChoices;
      const item = Array.isArray(choices) ? choices[index] : undefined;
      return item === undefined ? "Choice " + (index + 1) : toTitle(item);
    }

    function detailSwitch(name, key, caption) {
      const button = el("button", {
        className: "detail-switch",
        attrs: { type: "button", "aria-label": name + " " + caption },
      });
      const show = () => {
        const on = Boolean(states.get(name)[key]);
        setText(button, on ? "On" : "Off");
        setAttr(button, "aria-pressed", String(on));
      };
      button.addEventListener("click", () => {
        setThrough(name, key, !states.get(name)[key]);
        show();
      });
      show();
      return el("div", { className: "detail-switch-field" }, [el("span", { className: "detail-caption", text: toTitle(caption) }), button]);
    }

    function detailSelector(record, caption) {
      const name = record.name;
      const button = el("button", {
        className: "module-model",
        attrs: { type: "button", "aria-label": name + " " + caption, "aria-haspopup": "menu", "aria-expanded": "false" },
        text: selectorText(record, states.get(name).Sel),
      });
      button.addEventListener("click", () => {
        const items = Array.isArray(record.selectorChoices) ? record.selectorChoices : FALLBACK_CHOICES;
        openChoiceMenu(button, items, states.get(name).Sel, (index) => {
          setThrough(name, "Sel", index);
          setText(button, selectorText(record, index));
        });
      });
      return el("div", { className: "detail-switch-field" }, [el("span", { className: "detail-caption", text: toTitle(caption) }), button]);
    }

    function setDetailPlate(record) {
      panel.classList.toggle("light-plate", Boolean(record) && record.plate === LIGHT_PLATE);
      if (record) {
        panel.dataset.detail = "true";
        panel.style.setProperty("--detail-plate", `url("${PLATE_FOLDER}${record.plate}.png")`);
        panel.style.backgroundSize = TALL_PLATES.has(record.plate) ? "100% 106%" : "100% 100%";
      } else {
        panel.dataset.detail = "";
        panel.style.removeProperty("--detail-plate");
        panel.style.backgroundSize = "100% 100%";
      }
    }

    function renderDetail(name) {
      const record = byName.get(name);
      closeMenu();
      forgetDetailControls();
      openDetail = name;
      detail.className = "module-detail" + (record.plate === LIGHT_PLATE ? " light" : "");
      detail.dataset.module = name;
      detail.hidden = false;
      rack.hidden = true;
      stateNote.hidden = true;
      setDetailPlate(record);
      back.hidden = false;
      rack.querySelectorAll(".module-more").forEach((more) => setAttr(more, "aria-expanded", String(more.closest(".module-card").dataset.module === name)));

      const identity = el("div", { className: "detail-identity" }, [
        decal(name),
        powerDot(name),
        knobControl(name, "Mix", "Mix", detailKnobs),
        el("span", { className: "module-mix-caption", text: "Mix" }),
        modelSelector(name),
      ]);
      const labels = labelsFor(record);
      const caption = (key) => (typeof labels[key] === "string" ? labels[key] : "");
      const parameters = el("div", { className: "detail-parameters" }, KNOB_KEYS.filter((key) => caption(key) !== "").map((key) =>
        el("div", { className: "detail-parameter" }, [el("span", { className: "detail-caption", text: toTitle(caption(key)) }), knobControl(name, key, caption(key), detailKnobs)])));
      const switches = el("div", { className: "detail-switches" }, SWITCH_KEYS.filter((key) => caption(key) !== "").map((key) => detailSwitch(name, key, caption(key))));
      if (caption("Sel") !== "") switches.appendChild(detailSelector(record, caption("Sel")));
      if (name === "Chop" && caption("S2") !== "") {
        const first = [...switches.children].find((field) => field.querySelector(".detail-switch"));
        const rate = parameters.firstElementChild;
        if (first && rate) {
          first.classList.add("under-knob");
          rate.appendChild(first);
        }
      }
      detail.append(identity, parameters, switches);
      sync(name);
    }

    function leaveDetail({ showNote = true } = {}) {
      if (openDetail !== null) {
        closeMenu();
        forgetDetailControls();
      }
      openDetail = null;
      rack.querySelectorAll(".module-more").forEach((more) => setAttr(more, "aria-expanded", "false"));
      detail.hidden = true;
      back.hidden = true;
      rack.hidden = false;
      stateNote.hidden = !showNote;
      setDetailPlate(null);
    }

    back.addEventListener("click", () => leaveDetail());
    tabButtons.forEach((tab) => tab.addEventListener("click", () => leaveDetail({ showNote: tab.dataset.page === EFFECTS_PAGE })));

    // ---- Operations ----------------------------------------------------------------------------------------

    function moduleRecord(name) {
      const record = byName.get(name);
      if (!record) throw new Error("Unknown module");
      return record;
    }

    return {
      mount(container) {
        container.appendChild(rack);
        // A knob skin that came in after the cards were built takes their knobs over, at their values.
        cardKnobs.forEach((knob) => {
          window.HeritageKnob.mount(knob.element);
          knob.painted = null;
        });
        const detailOpen = openDetail !== null;
        rack.hidden = detailOpen;
        stateNote.hidden = detailOpen;
        records.forEach((record) => sync(record.name));
        detail.hidden = !detailOpen;
        back.hidden = !detailOpen;
        panel.dataset.detail = detailOpen ? "true" : "";
      },
      unmount() {
        rack.remove();
        leaveDetail({ showNote: false });
        panel.dataset.detail = "";
      },
      applyValues(name, values) {
        const state = states.get(name);
        if (!state || !values) return;
        const changed = [];
        for (const key of Object.keys(START_STATE)) {
          if (!(key in values) || state[key] === values[key]) continue;
          state[key] = values[key];
          changed.push(key);
        }
        if (changed.length === 0) return;
        sync(name);
        if (openDetail === name && changed.some((key) => REBUILDING_KEYS.includes(key))) renderDetail(name);
      },
      applyMetadata(name, { models, labelsByModel, selectorChoices } = {}) {
        const record = moduleRecord(name);
        if (models !== undefined) record.models = [...models];
        if (labelsByModel !== undefined) record.modelLabels = labelsByModel;
        if (selectorChoices !== undefined) record.selectorChoices = selectorChoices;
        const last = Math.max(0, record.models.length - 1);
        if (states.get(name).Model > last) setThrough(name, "Model", last);
        sync(name);
        if (openDetail === name) renderDetail(name);
      },
    };
  }

  window.MariveltModulesReady = Promise.all([fetchData(), window.HeritageKnob ? window.HeritageKnob.ready : Promise.reject(new Error("No knob renderer"))])
    .then(([data]) => build(data))
    .catch((error) => {
      console.error(error);
      window.MariveltModulesFailed = error;
      return null;
    });
})();
