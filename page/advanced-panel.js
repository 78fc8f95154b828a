// The Advanced panel's pages: three tabs of parameter fields bound to the processor's parameters,
// the effect-module rack on the Effects tab (or the bridge's own effect faces without one), and the
// field refresh that runs after every write and every applied poll, hidden or not.
//
// The bridge hands in its state and services:
//   data, meta, values, dragging      the bridge state (data read afresh at every use)
//   write(id, normalised)             the one write path
//   call(command, ...args)            the native function ("begin" and "end" of knob presses)
//   raw(id), setDiscrete(id, index)   value conversions
//   chopDivision(normalised)          Chop Rate's division text
//   isOn(module), togglePower(module) module power by Mix
//   pushModules(), pushModuleMetadata()  rack values and labels
//   rack                              the rack renderer, or null
//   refresh()                         an immediate poll (none while one is in flight)
//   previewId(name)                   the id of a preview entry, created on first use
//   lettering                         {captions, atlas}: "labels-complete.json" and "lettering.json"
// and gets back renderAdvanced, updateFields, applied (after each applied poll), setPowerDots, showTab
// and showsRack.

const SVG = "http://www.w3.org/2000/svg";
const CAPTION_FOLDER = "";
const ATLAS_FOLDER = "assets/atelier-advanced/";
const CAPTION_SCALE = 23 / 55;
const EFFECTS_TAB = 2;
const TAB_BANKS = ["synth", "mod"];
const DRAG_STEP = 0.003;
const FINE_DRAG_STEP = 0.0003;
const KEY_STEP = 0.01;
const FINE_KEY_STEP = 0.001;
const PAGER_SIZE = 4;
const MENU = { gap: 4, edge: 8, minWidth: 64, compactAbove: 6 };
const MINUS = "\u2212";
const CHOP_RATE = "mChopA";
const CHOICE_SHOWN_AS_KNOB = "filtKbd";

// Face card order, not the processor's module order.
const EFFECT_FACES = ["Drive", "Lofi", "Chop", "Vibe", "Grain", "Delay", "Scan", "Space"];
const MODULE_KNOBS = ["A", "B", "C", "D", "E", "F"];

// A field is [id, caption] (no caption: the parameter's name), or {preview, caption} for an entry that
// drives nothing; a block is {className, heading, items}.
const f = (id, caption) => [id, caption];
const preview = (name, caption) => ({ preview: name, caption });
const block = (className, items, heading) => ({ className, items, heading });

const TABS = [
  [
    {
      title: "Oscillators", art: "synth:OSCILLATORS",
      front: [f("oscAFreq", "OSC A"), f("oscBFreq", "OSC B"), f("oscAPW", "Pulse"), f("oscBFine", "Tune")],
      detail: [block("adv-grid", [f("oscBPW", "B Width"), f("mixA", "A Mix"), f("mixB", "B Mix"), f("mixNoise", "Noise"), f("oscASaw", "A Saw"),
        f("oscAPulse", "A Pulse"), f("oscASync", "Sync"), f("oscBSaw", "B Saw"), f("oscBTri", "B Tri"), f("oscBPulse", "B Pulse"),
        f("oscBLo", "B Low"), f("oscBKbd", "B Track")])],
    },
    {
      title: "Filter", art: "synth:FILTER",
      front: [f("cutoff", "Cutoff"), f("reso", "Resonance"), f("filtEnvAmt", "Envelope"), f("filtKbd", "Tracking")],
      detail: [block("adv-grid", [f("fAtk", "Attack"), f("fDec", "Decay"), f("fSus", "Sustain"), f("fRel", "Release"), f("filtRev", "Revision"), f("velFilter", "Velocity")])],
    },
    {
      title: "Amplifier", art: "synth:AMPLIFIER",
      front: [f("aAtk", "Attack"), f("aDec", "Decay"), f("aSus", "Sustain"), f("aRel", "Release")],
      detail: null,
    },
  ],
  [
    {
      title: "Modulation", art: "mod:MODULATION",
      front: [f("lfoRate", "Rate"), f("lfoAmount", "Depth"), f("pmFiltEnv", "Mod"), f("drift", "Drift")],
      detail: [block("adv-row", [
        f("pmOscB"),
        block("adv-column", [f("lfoSaw"), f("lfoTri"), f("lfoSqr")]),
        block("adv-column", [f("pmToFreqA"), f("pmToPWA"), f("pmToFilter")]),
        block("adv-column", [f("lfoSync"), f("lfoDiv")]),
      ])],
    },
    {
      title: "Voice", art: "mod:VOICE",
      front: [f("detune", "Detune"), f("glide", "Glide"), preview("Voice spread", "Spread"), f("velAmp", "Velocity")],
      detail: [block("adv-row", [
        block("adv-group", [f("voices", "Voices")], "Polyphony"),
        block("adv-group", [f("unison", "On"), f("uniVoices", "Voices")], "Unison"),
        block("adv-group", [f("glideMode", "Mode")], "Glide"),
      ])],
    },
    {
      title: "Performance", art: "mod:PERFORMANCE",
      front: [preview("Performance Time", "Time"), f("volume", "Output"), f("bendRange", "Pitch"), preview("Aftertouch", "Aftertouch")],
      detail: [block("adv-column adv-performance", [
        block("adv-strip", [f("wmFreqA", "Freq A"), f("wmFreqB", "Freq B"), f("wmPWA", "PW A"), f("wmPWB", "PW B"), f("wmFilter", "VCF"), f("fxOn", "FX"), f("fxRouting", "Routing")], "Wheel"),
        block("adv-row adv-medium", [f("masterTune", "Mst Tune"), f("lfoSrcMix", "Src Mix"), f("drive"), f("toneLow", "Low"), f("toneHigh", "High")]),
      ])],
    },
  ],
];

const capitalise = (text) => String(text).replace(/\S+/g, (word) => word.charAt(0).toUpperCase() + word.slice(1));
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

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

// The lettering entry for a caption, in lookup order, with the folder of its sheet.
function findLettering({ captions = {}, atlas = {} } = {}, caption, key) {
  const has = (table, name) => Object.prototype.hasOwnProperty.call(table, name);
  if (has(captions, caption)) return { entry: captions[caption], folder: CAPTION_FOLDER };
  if (key && has(atlas, key)) return { entry: atlas[key], folder: ATLAS_FOLDER };
  const main = "main:" + String(caption).toUpperCase();
  if (has(atlas, main)) return { entry: atlas[main], folder: ATLAS_FOLDER };
  const wanted = String(caption).toLowerCase();
  const found = Object.keys(atlas).find((name) => name.slice(name.indexOf(":") + 1).toLowerCase() === wanted);
  return found === undefined ? null : { entry: atlas[found], folder: ATLAS_FOLDER };
}

export function createAdvancedPanel(bridge) {
  const panel = document.getElementById("advanced");
  const pageArea = panel.querySelector(".hardware-pages");
  const tabs = [...panel.querySelectorAll(".adv-head [data-page]")];
  let advancedTab = 0;
  const expandedFX = new Set();
  const pagerPages = new Map();
  let fields = [];
  let powerDots = [];
  let openMenu = null;
  let clipCount = 0;
  let variantSignature = null;

  pageArea.replaceChildren();
  pageArea.classList.add("adv-area");

  const meta = (id) => bridge.meta[id];
  const value = (id) => {
    const v = Number(bridge.values[id]);
    return Number.isFinite(v) ? v : 0;
  };

  // ---- Lettering -----------------------------------------------------------------------------------

  function cutOut({ entry, folder }) {
    const [x, y, w, h] = entry.box;
    const id = "adv-ink-" + clipCount++;
    const svg = document.createElementNS(SVG, "svg");
    svg.setAttribute("viewBox", `${x} ${y} ${w} ${h}`);
    svg.setAttribute("aria-hidden", "true");
    const clip = document.createElementNS(SVG, "clipPath");
    clip.setAttribute("id", id);
    const rect = document.createElementNS(SVG, "rect");
    for (const [name, v] of Object.entries({ x, y, width: w, height: h })) rect.setAttribute(name, v);
    clip.appendChild(rect);
    const image = document.createElementNS(SVG, "image");
    for (const [name, v] of Object.entries({ href: folder + entry.file, x: 0, y: 0, width: entry.size[0], height: entry.size[1], "clip-path": `url(#${id})` })) {
      image.setAttribute(name, v);
    }
    image.addEventListener("error", () => image.remove(), { once: true });
    svg.append(clip, image);
    return svg;
  }

  // Draws a caption into an element, as lettering when the atlases know it; once per caption and key.
  // Captions are cut at a fixed scale (both sheets letter at one size); titles and pickers fill their box.
  function ink(element, caption, key, { fill = false } = {}) {
    if (element.dataset.inkCaption === caption && element.dataset.inkKey === (key || "")) return;
    element.dataset.inkCaption = caption;
    element.dataset.inkKey = key || "";
    element.setAttribute("aria-label", caption);
    const found = findLettering(bridge.lettering, caption, key);
    if (!found) {
      element.classList.remove("adv-lettered");
      element.textContent = caption;
      return;
    }
    const svg = cutOut(found);
    const [, , w, h] = found.entry.box;
    if (!fill) {
      svg.style.width = `min(${w * CAPTION_SCALE}px, 100%)`;
      svg.style.height = h * CAPTION_SCALE + "px";
    } else {
      svg.style.height = "100%";
      svg.style.aspectRatio = `${w} / ${h}`;
    }
    element.classList.add("adv-lettered");
    element.replaceChildren(svg);
  }

  // ---- Mode menu -----------------------------------------------------------------------------------

  function closeMenu({ focusTrigger = false } = {}) {
    if (!openMenu) return;
    const { menu, trigger } = openMenu;
    openMenu = null;
    menu.remove();
    setAttr(trigger, "aria-expanded", "false");
    if (focusTrigger) trigger.focus({ preventScroll: true });
  }

  function placeMenu(menu, trigger) {
    const own = trigger.getBoundingClientRect();
    menu.style.left = own.left + "px";
    menu.style.width = Math.max(own.width, MENU.minWidth) + "px";
    const height = menu.offsetHeight;
    const above = own.top - MENU.edge;
    const below = window.innerHeight - own.bottom - MENU.edge;
    if (height <= above) {
      menu.style.top = own.top - MENU.gap - height + "px";
    } else if (height <= below || below > above) {
      menu.style.top = own.bottom + MENU.gap + "px";
      menu.style.maxHeight = below + "px";
    } else {
      menu.style.maxHeight = above + "px";
      menu.style.top = own.top - MENU.gap - above + "px";
    }
  }

  function openModeMenu(trigger, name, options, selected, action) {
    closeMenu();
    const menu = el("div", {
      className: "adv-menu" + (options.length > MENU.compactAbove ? " compact" : ""),
      attrs: { role: "listbox", "aria-label": name + " modes" },
    });
    const chosen = selected >= 0 && selected < options.length ? selected : 0;
    const buttons = options.map((option, index) => {
      const button = el("button", { attrs: { type: "button", role: "option", "aria-selected": String(index === chosen) }, text: option });
      button.addEventListener("click", () => {
        closeMenu({ focusTrigger: true });
        action(index);
      });
      return button;
    });
    menu.append(...buttons);
    menu.addEventListener("keydown", (event) => {
      const at = buttons.indexOf(document.activeElement);
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        closeMenu({ focusTrigger: true });
      } else if ((event.key === "ArrowDown" || event.key === "ArrowUp") && buttons.length) {
        event.preventDefault();
        event.stopPropagation();
        const step = event.key === "ArrowDown" ? 1 : -1;
        buttons[(at + step + buttons.length) % buttons.length].focus();
      }
    });
    document.body.appendChild(menu);
    openMenu = { menu, trigger };
    setAttr(trigger, "aria-expanded", "true");
    placeMenu(menu, trigger);
    const focused = buttons[chosen];
    if (focused) {
      focused.focus({ preventScroll: true });
      focused.scrollIntoView({ block: "nearest" });
    }
  }

  document.addEventListener("pointerdown", (event) => {
    if (openMenu && !openMenu.menu.contains(event.target) && !openMenu.trigger.contains(event.target)) closeMenu();
  }, true);

  // ---- Fields ----------------------------------------------------------------------------------------

  function kindOf(entry, id) {
    if (entry.boolean) return "switch";
    if (Array.isArray(entry.choices) && entry.choices.length > 0 && id !== CHOICE_SHOWN_AS_KNOB) return "choice";
    return "knob";
  }

  function knobInput(knob, id) {
    let drag = null;
    const release = () => {
      if (!drag) return;
      drag = null;
      bridge.dragging.delete(id);
      if (!id.startsWith("preview:")) bridge.call("end", id);
    };
    knob.addEventListener("pointerdown", (event) => {
      if (event.button !== 0) return;
      knob.setPointerCapture(event.pointerId);
      drag = { y: event.clientY, value: value(id) };
      bridge.dragging.add(id);
      if (!id.startsWith("preview:")) bridge.call("begin", id);
      event.preventDefault();
    });
    knob.addEventListener("pointermove", (event) => {
      if (!drag) return;
      bridge.write(id, drag.value + (drag.y - event.clientY) * (event.shiftKey ? FINE_DRAG_STEP : DRAG_STEP));
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) knob.addEventListener(type, release);
    knob.addEventListener("keydown", (event) => {
      const step = event.shiftKey ? FINE_KEY_STEP : KEY_STEP;
      const next = { ArrowUp: value(id) + step, ArrowDown: value(id) - step, Home: 0, End: 1 }[event.key];
      if (next === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      bridge.write(id, next);
    });
    knob.addEventListener("dblclick", () => bridge.write(id, meta(id).default));
  }

  // One parameter's cell; null when the bridge does not know the id.
  function field(id, caption, { key, plainNumber = false, choices, captionShown = true } = {}) {
    const entry = meta(id);
    if (!entry) return null;
    const text = capitalise(caption === undefined ? entry.name : caption);
    const kind = kindOf(entry, id);
    const cell = el("div", { className: "adv-field " + kind, attrs: { "data-id": id } });
    const label = el("span", { className: "adv-caption" });
    ink(label, text, key ? key(text) : undefined);
    if (captionShown) cell.appendChild(label);
    const record = { id, kind, cell, plainNumber, choices: choices || entry.choices };

    if (kind === "switch") {
      record.control = el("button", { className: "adv-switch", attrs: { type: "button", "aria-label": text } });
      record.control.addEventListener("click", () => bridge.write(id, value(id) > 0.5 ? 0 : 1));
    } else if (kind === "choice") {
      record.control = el("button", { className: "adv-choice", attrs: { type: "button", "aria-label": text, "aria-haspopup": "listbox", "aria-expanded": "false" } });
      record.control.addEventListener("click", () => {
        openModeMenu(record.control, text, record.choices, Math.round(bridge.raw(id)), (index) => bridge.write(id, bridge.setDiscrete(id, index)));
      });
    } else {
      record.control = el("div", {
        className: "adv-knob",
        attrs: { role: "slider", tabindex: "0", "aria-label": text, "aria-valuemin": "0", "aria-valuemax": "100", "aria-orientation": "vertical" },
      });
      record.readout = el("span", { className: "adv-readout" });
      record.control.setAttribute("aria-valuenow", (value(id) * 100).toFixed(2));
      window.HeritageKnob.mount(record.control, record.control);
      knobInput(record.control, id);
    }
    cell.appendChild(record.control);
    if (record.readout) cell.appendChild(record.readout);
    fields.push(record);
    return cell;
  }

  function knobReadout(record) {
    const v = value(record.id);
    if (record.id === CHOP_RATE) return bridge.chopDivision(v);
    const entry = meta(record.id);
    const texts = bridge.data && bridge.data.texts;
    const number = record.plainNumber ? String(Math.round(v * 100))
      : texts && typeof texts[record.id] === "string" ? texts[record.id] : bridge.raw(record.id).toFixed(2);
    return entry.unit ? number + " " + entry.unit : number;
  }

  // Writes only what differs from what each field shows, so an unchanged refresh touches nothing.
  function updateFields() {
    for (const record of fields) {
      if (record.kind === "knob") {
        setAttr(record.control, "aria-valuenow", (value(record.id) * 100).toFixed(2));
        setText(record.readout, knobReadout(record));
      } else if (record.kind === "switch") {
        const on = value(record.id) > 0.5;
        setText(record.control, on ? "ON" : "OFF");
        setAttr(record.control, "aria-pressed", String(on));
      } else {
        const choice = record.choices[Math.round(bridge.raw(record.id))];
        setText(record.control, choice === undefined ? "" : String(choice));
      }
    }
  }

  function setPowerDots() {
    for (const { dot, name } of powerDots) setAttr(dot, "aria-pressed", String(Boolean(bridge.isOn(name))));
  }

  // ---- Reference panels ----------------------------------------------------------------------------

  function renderItems(items, key) {
    return items.map((item) => {
      if (Array.isArray(item)) return field(item[0], item[1], { key });
      if (item.preview) return field(bridge.previewId(item.preview), item.caption, { key, plainNumber: true });
      const group = el("div", { className: "adv-block " + item.className });
      if (item.heading) group.appendChild(el("h4", { className: "adv-heading", text: item.heading }));
      group.append(...renderItems(item.items, key));
      return group;
    }).filter(Boolean);
  }

  function referencePanel(layout, bank) {
    const key = (caption) => bank + ":" + caption;
    const title = el("h3", { className: "adv-title" });
    ink(title, layout.title, layout.art, { fill: true });
    const front = el("div", { className: "adv-front" }, renderItems(layout.front, key));
    const section = el("section", { className: "adv-panel", attrs: { "data-panel": layout.title } }, [title, front]);
    if (layout.detail) {
      const detail = el("div", { className: "adv-detail" }, renderItems(layout.detail, key));
      detail.hidden = true;
      const more = el("button", {
        className: "adv-more",
        attrs: { type: "button", "aria-label": layout.title + " additional controls", "aria-expanded": "false" },
        text: "+",
      });
      more.addEventListener("click", () => {
        const open = detail.hidden;
        detail.hidden = !open;
        front.hidden = open;
        more.textContent = open ? MINUS : "+";
        more.setAttribute("aria-expanded", String(open));
        section.classList.toggle("open", open);
      });
      section.append(more, detail);
    }
    return section;
  }

  // ---- Fallback effect faces -----------------------------------------------------------------------

  function variants(name) {
    const labels = bridge.data && bridge.data.moduleLabels;
    return labels && Array.isArray(labels[name]) ? labels[name] : [];
  }
  const moduleId = (name, suffix) => "m" + name + suffix;
  const currentVariant = (name) => Math.round(meta(moduleId(name, "Model")) ? bridge.raw(moduleId(name, "Model")) : 0);

  function effectTitle(name) {
    const title = el("div", { className: "adv-fx-title" });
    const printed = document.querySelector(`.atelier-label[aria-label="${name.toUpperCase()}"] > svg`);
    if (printed) {
      title.setAttribute("aria-label", name);
      title.appendChild(printed.cloneNode(true));
    } else {
      ink(title, name, "main:" + name.toUpperCase(), { fill: true });
    }
    return title;
  }

  function expandedFields(name) {
    const entry = variants(name)[currentVariant(name)] || {};
    const knobs = Array.isArray(entry.knobs) ? entry.knobs : [];
    const cells = [];
    MODULE_KNOBS.forEach((key, i) => { if (knobs[i]) cells.push(field(moduleId(name, key), knobs[i])); });
    if (entry.s1) cells.push(field(moduleId(name, "S1"), entry.s1));
    if (entry.s2) cells.push(field(moduleId(name, "S2"), entry.s2));
    if (entry.selector) cells.push(field(moduleId(name, "Sel"), entry.selector, { choices: Array.isArray(entry.choices) ? entry.choices : [] }));
    cells.push(field(moduleId(name, "Model"), "Model"));
    return cells.filter(Boolean);
  }

  function pager(name, cells) {
    const pages = Math.ceil(cells.length / PAGER_SIZE);
    const grid = el("div", { className: "adv-fx-grid" });
    if (pages <= 1) {
      grid.append(...cells);
      return [grid];
    }
    let page = clamp(pagerPages.get(name) || 0, 0, pages - 1);
    const previous = el("button", { className: "adv-page", attrs: { type: "button", "aria-label": name + " previous parameters" }, text: "‹" });
    const next = el("button", { className: "adv-page", attrs: { type: "button", "aria-label": name + " next parameters" }, text: "›" });
    const count = el("span", { className: "adv-page-count" });
    const show = () => {
      pagerPages.set(name, page);
      grid.replaceChildren(...cells.slice(page * PAGER_SIZE, (page + 1) * PAGER_SIZE));
      count.textContent = page + 1 + " / " + pages;
      previous.disabled = page === 0;
      next.disabled = page === pages - 1;
    };
    previous.addEventListener("click", () => { page = Math.max(0, page - 1); show(); });
    next.addEventListener("click", () => { page = Math.min(pages - 1, page + 1); show(); });
    show();
    return [grid, el("div", { className: "adv-pager" }, [previous, count, next])];
  }

  function modelPicker(name) {
    const names = variants(name).map((entry) => capitalise(entry.name || ""));
    const picker = el("button", { className: "adv-fx-model", attrs: { type: "button", "aria-label": name + " mode", "aria-haspopup": "listbox", "aria-expanded": "false" } });
    const draw = () => {
      const shown = names[currentVariant(name)] || "";
      ink(picker, shown, "modes:" + shown, { fill: true });
      picker.setAttribute("aria-label", name + " mode");
    };
    picker.addEventListener("click", () => openModeMenu(picker, name, names, currentVariant(name), (index) => {
      bridge.write(moduleId(name, "Model"), bridge.setDiscrete(moduleId(name, "Model"), index));
      draw();
      bridge.refresh();
    }));
    draw();
    return picker;
  }

  function effectFace(name) {
    const expanded = expandedFX.has(name);
    const dot = el("button", {
      className: "adv-fx-power",
      attrs: { type: "button", "aria-label": name + " on/off", title: "Mix above zero is on; click to bypass or restore" },
      text: "●",
    });
    dot.addEventListener("click", () => {
      bridge.togglePower(name);
      setPowerDots();
      bridge.refresh();
    });
    powerDots.push({ dot, name });
    const toggle = el("button", {
      className: "adv-fx-expand",
      attrs: { type: "button", "aria-label": name + " detailed controls", "aria-expanded": String(expanded) },
      text: expanded ? MINUS : "+",
    });
    toggle.addEventListener("click", () => {
      if (expanded) expandedFX.delete(name);
      else expandedFX.add(name);
      renderAdvanced();
    });
    const body = expanded ? pager(name, expandedFields(name))
      : [field(moduleId(name, "Mix"), "Mix", { plainNumber: true, captionShown: false })].filter(Boolean);
    return el("section", { className: "adv-fx-face" + (expanded ? " expanded" : ""), attrs: { "data-module": name } },
      [effectTitle(name), dot, toggle, ...body, modelPicker(name)]);
  }

  // ---- Rendering -------------------------------------------------------------------------------------

  function renderAdvanced() {
    closeMenu();
    fields.forEach((record) => { if (record.kind === "knob") window.HeritageKnob.unmount(record.control); });
    pageArea.replaceChildren();
    fields = [];
    powerDots = [];
    panel.dataset.tab = String(advancedTab);
    variantSignature = signature();

    if (advancedTab === EFFECTS_TAB && bridge.rack) {
      pageArea.hidden = true;
      bridge.pushModuleMetadata();
      bridge.pushModules();
      bridge.rack.mount(panel);
      return;
    }
    pageArea.hidden = false;
    if (bridge.rack) bridge.rack.unmount();
    if (advancedTab === EFFECTS_TAB) {
      pageArea.classList.add("adv-effects");
      pageArea.append(...EFFECT_FACES.map(effectFace));
      setPowerDots();
    } else {
      pageArea.classList.remove("adv-effects");
      pageArea.append(...TABS[advancedTab].map((layout) => referencePanel(layout, TAB_BANKS[advancedTab])));
    }
    updateFields();
  }

  function signature() {
    return EFFECT_FACES.map((name) => (meta(moduleId(name, "Model")) ? Math.round(bridge.raw(moduleId(name, "Model"))) : 0)).join(",");
  }

  // After an apply: a module whose variant changed (a preset, the host) rebuilds the panel; otherwise
  // the fields only follow the values.
  function applied() {
    if (signature() !== variantSignature) renderAdvanced();
    else updateFields();
    setPowerDots();
  }

  function showTab(index) {
    advancedTab = index;
    tabs.forEach((tab) => setAttr(tab, "aria-pressed", String(Number(tab.dataset.page) === index)));
    renderAdvanced();
  }
  tabs.forEach((tab) => tab.addEventListener("click", () => showTab(Number(tab.dataset.page))));

  const showsRack = () => advancedTab === EFFECTS_TAB && Boolean(bridge.rack);

  return { renderAdvanced, updateFields, applied, setPowerDots, showTab, showsRack };
}
