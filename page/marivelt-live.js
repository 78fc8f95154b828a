// The instrument's face: one design of the layout table laid over its enclosure in the 2048 x 765
// art plane, scaled to the window. Stand-alone it edits its own view state; once the bridge has set
// window.Engine every change, preset step and note goes there instead.
(function () {
  "use strict";

  const ART_WIDTH = 2048;
  const ART_HEIGHT = 765;
  const DESIGN_COUNT = 15;
  const PROGRAM_DESIGN = 3;

  const STATE_KEY = "marivelt-live-state-v1";
  const SAVE_DELAY_MS = 100;
  const REVOKE_DELAY_MS = 1000;
  const STATE_FILE_NAME = "Marivelt-UI-state.json";
  const STATE_FILE_SCHEMA = 1;
  const STATE_FILE_LIMIT_BYTES = 100000;

  // A full sweep takes about 161 window pixels (833 with Shift), whatever the scale.
  const DRAG_PER_PIXEL = 0.62;
  const FINE_DRAG_PER_PIXEL = 0.12;
  const KEY_STEP = 5;
  const FINE_KEY_STEP = 1;

  const TIP_RAISE = 37;
  const TIP_MAX_LEFT = 1840;
  const TIP_MIN_TOP = 8;

  const LOWEST_NOTE = 48;
  const HIGHEST_NOTE = 96;
  const WHITE_KEY_COUNT = 29;
  const BLACK_KEY_OFFSET = 0.32;
  const BLACK_KEY_WIDTH = 0.63;
  const BLACK_PITCH_CLASSES = [1, 3, 6, 8, 10];
  const PITCH_NAMES = ["C", "C sharp", "D", "D sharp", "E", "F", "F sharp", "G", "G sharp", "A", "A sharp", "B"];

  const STUDY = " · Silent UI study";
  const CANVAS_WIDTH = 256;
  const WHEEL_CANVAS = [128, 384];

  const MACROS = ["Drive", "Lofi", "Chop", "Vibe", "Grain", "Delay", "Scan", "Space"];
  const DEMO_PRESETS = [
    ["Velvet Afterglow", [28, 18, 12, 30, 8, 24, 20, 35]],
    ["Glass Cathedral", [12, 8, 0, 40, 32, 26, 45, 67]],
    ["Low Sun", [42, 35, 4, 22, 15, 18, 35, 27]],
    ["Astral Current", [10, 16, 28, 48, 37, 42, 25, 44]],
    ["Night Orchard", [22, 42, 16, 26, 18, 35, 48, 52]],
    ["Satin Circuit", [18, 9, 32, 17, 24, 12, 56, 21]],
  ];
  const UNSET_VALUE = 50;
  const DEFAULT_VALUES = {
    Time: 50, Output: 65, Glide: 0, "Pitch wheel": 50, "Modulation wheel": 0,
    Cutoff: 62, Resonance: 22, Attack: 12, Decay: 38, Sustain: 72, Release: 24,
  };
  const RANDOM_MACRO_MAX = 75;

  // Design 3 as the program shows it: what the face changes in its table entry at load.
  const PROGRAM_FACE = {
    dropped: /^Module \d$/,
    glide: { id: "Glide", type: "toggle", x: 831, y: 269, w: 40, h: 68 },
    keys: [256, 399, 1702, 250],
  };
  const PROGRAM_FACE_LETTERING = {
    brand: { src: "assets/tolvarin-logotype.png", rect: [898, 91, 252, 37] },
    name: { text: "MARIVELT", rect: [839, 137, 370, 24] },
    majorWidth: 138, minorWidth: 94, height: 24,
    majorGap: 14, minorGap: 7,
    bottomRow: { names: ["Glide", "Time", "Output", "Advanced"], top: 341 },
    lightInkBelowX: 1600, lightInk: "#eee6ce", darkInk: "#272b22",
    wheelCaptions: [["PITCH", 125], ["MOD", 199]], captionTop: 606, captionWidth: 70,
  };

  // Plain plaques over enclosure artwork that the live controls replace.
  const CORRECTIONS = {
    1: [{ text: "AMOUNT", rect: [964, 398, 95, 25], background: "#1e1c16", ink: "#dec087" }],
    2: [{ text: "001", rect: [128, 171, 55, 32], background: "#130c0b", ink: "#ff7067", presetCount: true }],
    6: [{ rect: [378, 100, 47, 220], background: "#d8d1c3" }],
    15: [{ rect: [679, 145, 925, 72], background: "linear-gradient(#1d1c1a, #0b0b0a)", radius: 20 }],
  };
  const SELECT_READOUT_DESIGN = 13;
  const SELECT_READOUT = { gap: 69, height: 23 };

  const ADVANCED_BOTTOM_GAP = 85;
  const ADVANCED_TABS = ["Synthesis", "Modulation", "Effects"];
  const ADVANCED_GROUPS = [
    [["Oscillators", ["Oscillator A", "Oscillator B", "Pulse width", "Fine tune"]],
      ["Filter", ["Cutoff", "Resonance", "Envelope amount", "Key tracking"]],
      ["Amplifier", ["Attack", "Decay", "Sustain", "Release"]]],
    [["Modulation", ["LFO rate", "LFO depth", "Poly mod", "Drift"]],
      ["Voice", ["Detune", "Glide time", "Voice spread", "Velocity"]],
      ["Performance", ["Time", "Output", "Pitch bend", "Aftertouch"]]],
  ];
  const EFFECT_MODELS = {
    Drive: ["Tube", "Tape", "Op amp", "Fold"],
    Lofi: ["Sample", "Tape", "Digital"],
    Chop: ["Reverse", "Stutter", "Repeat", "Shuffle"],
    Vibe: ["Chorus", "Flanger", "Phaser"],
    Grain: ["Classic", "Crystal"],
    Delay: ["BBD", "Pitch"],
    Scan: ["Low pass", "Band pass", "Spectral"],
    Space: ["Plate", "Spring", "Hall", "Room"],
  };

  const SLIDER_TYPES = new Set(["knob", "fader", "ribbon", "wheel"]);
  const BUTTON_TYPES = new Set(["toggle", "action", "select"]);

  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  // Every value the face uses or forwards is a number from 0 to 100.
  const faceValue = (value) => {
    const v = Number(value);
    return Number.isNaN(v) ? 0 : clamp(v, 0, 100);
  };
  const isWhole = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
  const engine = () => window.Engine;

  // Builds an element; text only ever goes in as text.
  function el(tag, { className, attrs, text, style } = {}, children = []) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (attrs) for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
    if (text !== undefined) node.textContent = text;
    if (style) Object.assign(node.style, style);
    children.forEach((child) => node.appendChild(child));
    return node;
  }
  const placed = ([x, y, w, h]) => ({ left: x + "px", top: y + "px", width: w + "px", height: h + "px" });

  const instrument = document.getElementById("instrument");
  const fit = document.getElementById("fit");
  const enclosure = document.getElementById("enclosure");
  const controlsLayer = document.getElementById("controls");
  const advanced = document.getElementById("advanced");
  const keysBox = document.getElementById("keys");
  const tip = document.getElementById("tip");
  const utility = document.getElementById("utility");
  const feedback = document.getElementById("feedback");
  const fileInput = document.getElementById("file");

  // ---- Design ----------------------------------------------------------------------------------

  function chooseDesignNumber() {
    const asked = Math.trunc(Number(new URLSearchParams(location.search).get("design")));
    return clamp(Number.isFinite(asked) && asked !== 0 ? asked : 1, 1, DESIGN_COUNT);
  }

  function layoutFor(number) {
    const record = window.MariveltLayouts[number - 1];
    if (number !== PROGRAM_DESIGN) return record;
    return {
      ...record,
      keys: PROGRAM_FACE.keys,
      controls: record.controls
        .filter((entry) => !PROGRAM_FACE.dropped.test(entry.id))
        .map((entry) => (entry.id === "Glide" ? PROGRAM_FACE.glide : entry)),
    };
  }

  const designNumber = chooseDesignNumber();
  const design = layoutFor(designNumber);
  const isProgramFace = designNumber === PROGRAM_DESIGN;

  // ---- View state ------------------------------------------------------------------------------

  function defaultState() {
    const values = { ...DEFAULT_VALUES };
    MACROS.forEach((macro, i) => { values[macro] = DEMO_PRESETS[0][1][i]; });
    return { values, preset: 0, selected: 0, modes: {} };
  }
  const defaultValues = defaultState().values;

  // Takes what can be trusted from stored or loaded state; everything else keeps its default.
  function restoredState(stored) {
    const state = defaultState();
    if (!stored || typeof stored !== "object") return state;
    if (stored.values && typeof stored.values === "object") {
      for (const [name, value] of Object.entries(stored.values)) {
        if (typeof value === "number" && Number.isFinite(value)) state.values[name] = clamp(value, 0, 100);
      }
    }
    state.values["Pitch wheel"] = UNSET_VALUE;
    if (isWhole(stored.preset, 0, DEMO_PRESETS.length - 1)) state.preset = stored.preset;
    if (isWhole(stored.selected, 0, MACROS.length - 1)) state.selected = stored.selected;
    if (stored.modes && typeof stored.modes === "object" && !Array.isArray(stored.modes)) state.modes = { ...stored.modes };
    return state;
  }

  function storedState() {
    try {
      return restoredState(JSON.parse(localStorage.getItem(STATE_KEY)));
    } catch (error) {
      return defaultState();
    }
  }

  let state = storedState();
  let saveTimer = 0;

  function writeState() {
    try {
      localStorage.setItem(STATE_KEY, JSON.stringify(state));
    } catch (error) {
      // Storage may be full or refused: the face works on without it.
    }
  }
  function save() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(() => { saveTimer = 0; writeState(); }, SAVE_DELAY_MS);
  }
  function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    writeState();
  }

  function status(text) {
    feedback.textContent = text;
  }

  // ---- Reading and setting values --------------------------------------------------------------

  const selectedMacro = () => MACROS[state.selected];
  const stored = (name) => (name in state.values ? state.values[name] : UNSET_VALUE);
  const defaultOf = (name) => (name in defaultValues ? defaultValues[name] : UNSET_VALUE);

  function get(name) {
    if (name === "Effect amount") return stored(selectedMacro());
    if (name === "Effect selector") return (state.selected / 7) * 100;
    return stored(name);
  }

  function set(name, value) {
    let v = faceValue(value);
    if (engine()) {
      engine().set(name, v);
      return;
    }
    v = Math.round(v);
    if (name === "Effect selector") state.selected = Math.round((v / 100) * 7);
    else state.values[name === "Effect amount" ? selectedMacro() : name] = v;
    repaint();
    save();
    if (name === "Glide") status(v !== 0 ? `Glide: ${v} · ON${STUDY}` : `Glide: 0 · OFF${STUDY}`);
    else status(`${name}: ${v}%${STUDY}`);
  }

  // ---- Page frame ------------------------------------------------------------------------------

  function setUpFrame() {
    instrument.dataset.design = String(designNumber);
    instrument.style.setProperty("--accent", design.accent);
    document.title = "Marivelt · " + design.name;
    enclosure.alt = design.name + " enclosure";
    // Only the program's enclosure is in the archive: the others show no faceplate.
    enclosure.addEventListener("error", () => enclosure.classList.add("missing"), { once: true });
    enclosure.src = isProgramFace
      ? "assets/marivelt-atelier/faceplate-clean-v1.png"
      : "assets/marivelt-15/" + String(designNumber).padStart(2, "0") + ".png";
  }

  let scale = 1;
  function fitToWindow() {
    scale = window.innerWidth / ART_WIDTH;
    instrument.style.transform = `scale(${scale})`;
    fit.style.height = ART_HEIGHT * scale + "px";
  }

  let presetCounter = null;
  function layCorrections() {
    for (const plaque of CORRECTIONS[designNumber] || []) {
      const node = el("div", {
        className: "faceplate-correction" + (plaque.presetCount ? " preset-count" : ""),
        attrs: { "aria-hidden": "true" },
        text: plaque.text || "",
        style: { ...placed(plaque.rect), background: plaque.background, color: plaque.ink || "", borderRadius: (plaque.radius || 0) + "px" },
      });
      if (plaque.presetCount) presetCounter = node;
      controlsLayer.appendChild(node);
    }
  }

  // The program's enclosure is a clean plate: its lettering is laid on live.
  function labelText(entry) {
    if (MACROS.includes(entry.id)) return entry.id.toUpperCase();
    const words = entry.id.split(" ");
    const rest = MACROS.includes(words[0]) && words.length > 1 ? words.slice(1) : words;
    return rest.map((word) => (word === "frequency" ? "freq" : word)).join(" ").toUpperCase();
  }

  function layProgramFaceLettering() {
    const L = PROGRAM_FACE_LETTERING;
    controlsLayer.appendChild(el("img", {
      className: "atelier-brand",
      attrs: { src: L.brand.src, alt: "Tolvarin", draggable: "false" },
      style: placed(L.brand.rect),
    }));
    controlsLayer.appendChild(el("div", { className: "atelier-name", attrs: { "aria-hidden": "true" }, text: L.name.text, style: placed(L.name.rect) }));
    for (const entry of design.controls) {
      if (entry.type === "preset") continue;
      const major = MACROS.includes(entry.id);
      const width = major ? L.majorWidth : L.minorWidth;
      const centre = entry.x + entry.w / 2;
      const top = L.bottomRow.names.includes(entry.id) ? L.bottomRow.top : entry.y + entry.h + (major ? L.majorGap : L.minorGap);
      controlsLayer.appendChild(el("div", {
        className: "atelier-label" + (major ? " major" : ""),
        attrs: { "data-label-for": entry.id },
        text: labelText(entry),
        style: { ...placed([centre - width / 2, top, width, L.height]), color: centre < L.lightInkBelowX ? L.lightInk : L.darkInk },
      }));
    }
    for (const [text, centre] of L.wheelCaptions) {
      controlsLayer.appendChild(el("div", {
        className: "atelier-wheel-caption",
        attrs: { "aria-hidden": "true" },
        text,
        style: { ...placed([centre - L.captionWidth / 2, L.captionTop, L.captionWidth, L.height]), color: L.lightInk },
      }));
    }
    utility.appendChild(el("a", { className: "clean-plate-link", attrs: { href: enclosure.getAttribute("src"), target: "_blank", rel: "noopener" }, text: "Clean plate ↗" }));
  }

  // ---- Controls ---------------------------------------------------------------------------------

  const nodes = [];
  const isSwitchEntry = (entry) => entry.type === "toggle" || entry.id === "Glide" || entry.id.startsWith("Filter ");

  function controlCanvas(entry) {
    const canvas = document.createElement("canvas");
    if (entry.type === "wheel") [canvas.width, canvas.height] = WHEEL_CANVAS;
    else {
      canvas.width = CANVAS_WIDTH;
      canvas.height = Math.round((CANVAS_WIDTH * entry.h) / entry.w);
    }
    return canvas;
  }

  function controlElement(entry, isSwitch) {
    const tag = BUTTON_TYPES.has(entry.type) ? "button" : "div";
    const element = el(tag, {
      className: ["control", entry.type, entry.inner ? "inner" : "", entry.w > entry.h && (entry.type === "fader" || entry.type === "ribbon") ? "horizontal" : ""].filter(Boolean).join(" "),
      attrs: { "data-control": entry.id, "aria-label": entry.id },
      style: placed([entry.x, entry.y, entry.w, entry.h]),
    });
    if (tag === "button") element.type = "button";
    else element.tabIndex = 0;
    if (entry.type === "fader") element.appendChild(el("span", { className: "fader-cap" }));
    else if (entry.type === "ribbon") element.appendChild(el("span", { className: "ribbon-cap" }));
    else element.appendChild(controlCanvas(entry));
    if (isSwitch) element.setAttribute("role", "switch");
    else if (SLIDER_TYPES.has(entry.type)) makeSliderRole(element, entry);
    return element;
  }

  function makeSliderRole(element, entry) {
    element.setAttribute("role", "slider");
    element.setAttribute("aria-valuemin", "0");
    element.setAttribute("aria-valuemax", "100");
    element.setAttribute("aria-orientation", entry.w > entry.h ? "horizontal" : "vertical");
  }

  function addNode(element, entry, isSwitch, extra = {}) {
    const node = { element, entry, isSwitch, canvas: element.querySelector("canvas"), painted: null, drag: null, ...extra };
    nodes.push(node);
    return node;
  }

  function buildPresetBox(entry) {
    const previous = el("button", { className: "preset-step previous", attrs: { type: "button", "aria-label": "Previous preset" }, text: "‹" });
    const list = el("select", { className: "preset-list", attrs: { "aria-label": "Preset" } }, [new Option("", "")]);
    const next = el("button", { className: "preset-step next", attrs: { type: "button", "aria-label": "Next preset" }, text: "›" });
    const box = el("div", { className: "control preset", attrs: { "data-control": entry.id }, style: placed([entry.x, entry.y, entry.w, entry.h]) }, [previous, list, next]);
    previous.addEventListener("click", () => loadPreset(state.preset - 1));
    next.addEventListener("click", () => loadPreset(state.preset + 1));
    list.addEventListener("change", () => loadPreset(list.selectedIndex));
    return addNode(box, entry, false, { list });
  }

  function buildChoice(entry) {
    const list = el("select", {
      className: "control choice",
      attrs: { "data-control": entry.id, "aria-label": entry.id },
      style: placed([entry.x, entry.y, entry.w, entry.h]),
    }, entry.options.map((option) => new Option(option, option)));
    list.addEventListener("change", () => {
      state.modes[entry.id] = list.value;
      save();
    });
    return addNode(list, entry, false, { list });
  }

  function buildControl(entry) {
    if (entry.type === "preset") return buildPresetBox(entry);
    if (entry.type === "choice") return buildChoice(entry);
    const isSwitch = isSwitchEntry(entry);
    const node = addNode(controlElement(entry, isSwitch), entry, isSwitch);
    if (entry.type === "select") {
      node.element.addEventListener("click", () => selectEffect(entry.id));
      if (designNumber === SELECT_READOUT_DESIGN) {
        node.readout = el("div", {
          className: "select-readout",
          attrs: { "aria-hidden": "true" },
          style: placed([entry.x, entry.y + SELECT_READOUT.gap, entry.w, SELECT_READOUT.height]),
        });
        controlsLayer.appendChild(node.readout);
      }
    } else if (entry.type === "action") {
      node.element.addEventListener("click", () => runAction(entry.id));
    } else if (isSwitch) {
      attachSwitch(node);
    } else {
      attachSlider(node);
    }
    return node;
  }

  function selectEffect(macro) {
    state.selected = MACROS.indexOf(macro);
    repaint();
    save();
    status(`${macro} selected · use the Effect amount knob`);
  }

  function runAction(name) {
    const utilityButton = { Reset: "reset", Save: "save", Load: "load" }[name];
    if (utilityButton) {
      const button = document.getElementById(utilityButton);
      if (button) button.click();
    } else if (name === "Browse") {
      const list = controlsLayer.querySelector(".preset select");
      if (list) list.focus();
    } else if (name === "Randomize") {
      releaseAll();
      MACROS.forEach((macro) => { state.values[macro] = Math.floor(Math.random() * (RANDOM_MACRO_MAX + 1)); });
      repaint();
      save();
    }
  }

  function attachSwitch(node) {
    const { element, entry } = node;
    element.addEventListener("click", () => {
      if (entry.id === "Advanced") openAdvanced();
      else set(entry.id, get(entry.id) !== 0 ? 0 : 100);
    });
    element.addEventListener("keydown", (event) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      if (!event.repeat) element.click();
    });
  }

  // ---- Slider input -----------------------------------------------------------------------------

  // Takes a press of the primary button and keeps its pointer, so that its release comes back here.
  function pressWithPrimary(element, event) {
    if (event.button !== 0) return false;
    event.preventDefault();
    try {
      element.setPointerCapture(event.pointerId);
    } catch (error) {
      // A refused capture is ignored: the window's own release handlers still end the press.
    }
    return true;
  }

  const isHorizontalFader = (entry) => entry.type === "fader" && entry.w > entry.h;
  const tipName = (name) => (name === "Effect amount" ? selectedMacro() : name);

  function endDrag(node) {
    if (!node.drag) return;
    node.drag = null;
    node.element.classList.remove("active");
    hideTip();
    if (node.entry.id === "Pitch wheel") set("Pitch wheel", UNSET_VALUE);
  }

  function keyStep(name, shift) {
    if (name === "Effect selector") return 100 / 7;
    return shift ? FINE_KEY_STEP : KEY_STEP;
  }

  function attachSlider(node) {
    const { element, entry } = node;
    const name = entry.id;
    element.addEventListener("pointerdown", (event) => {
      if (!pressWithPrimary(element, event)) return;
      node.drag = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, value: get(name) };
      element.classList.add("active");
      showTip(node);
    });
    element.addEventListener("pointermove", (event) => {
      const drag = node.drag;
      if (!drag || event.pointerId !== drag.pointerId) return;
      const movement = isHorizontalFader(entry) ? event.clientX - drag.x : drag.y - event.clientY;
      drag.x = event.clientX;
      drag.y = event.clientY;
      drag.value = clamp(drag.value + movement * (event.shiftKey ? FINE_DRAG_PER_PIXEL : DRAG_PER_PIXEL), 0, 100);
      set(name, drag.value);
      showTip(node, drag.value);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      element.addEventListener(type, (event) => {
        if (node.drag && event.pointerId === node.drag.pointerId) endDrag(node);
      });
    }
    element.addEventListener("keydown", (event) => {
      const step = keyStep(name, event.shiftKey);
      const target = {
        ArrowUp: get(name) + step, ArrowRight: get(name) + step,
        ArrowDown: get(name) - step, ArrowLeft: get(name) - step,
        Home: 0, End: 100,
      }[event.key];
      if (target === undefined) return;
      event.preventDefault();
      set(name, target);
      showTip(node);
    });
    element.addEventListener("keyup", (event) => {
      if (name === "Pitch wheel" && event.key.startsWith("Arrow")) set(name, UNSET_VALUE);
    });
    element.addEventListener("blur", () => {
      endDrag(node);
      hideTip();
      if (name === "Pitch wheel") set(name, UNSET_VALUE);
    });
    element.addEventListener("dblclick", () => set(name, defaultOf(name)));
    element.addEventListener("pointerenter", () => showTip(node));
    element.addEventListener("pointerleave", () => { if (!node.drag) hideTip(); });
  }

  // ---- Tooltip ----------------------------------------------------------------------------------

  function showTip(node, value = get(node.entry.id)) {
    const name = node.entry.id;
    const readout = engine() && typeof engine().readout === "function" ? engine().readout(name, value) : null;
    tip.textContent = `${tipName(name)} · ${readout != null && readout !== "" ? readout : Math.round(value) + "%"}`;
    const box = node.element.getBoundingClientRect();
    const plane = instrument.getBoundingClientRect();
    const left = Math.min(TIP_MAX_LEFT, (box.left + box.width / 2 - plane.left) / scale);
    const top = Math.max(TIP_MIN_TOP, (box.top - plane.top) / scale - TIP_RAISE);
    tip.style.left = left + "px";
    tip.style.top = top + "px";
    tip.classList.add("visible");
  }
  function hideTip() {
    tip.classList.remove("visible");
  }

  // ---- Keyboard ---------------------------------------------------------------------------------

  const held = new Map(); // holder -> note
  const keys = [];

  function keyLabel(note) {
    return PITCH_NAMES[note % 12] + (Math.floor(note / 12) - 1);
  }

  function buildKeyboard() {
    // Custom properties, so that a design's style sheet can set the keyboard into its bay.
    ["--x", "--y", "--w", "--h"].forEach((name, i) => keysBox.style.setProperty(name, design.keys[i] + "px"));
    let whites = 0;
    for (let note = LOWEST_NOTE; note <= HIGHEST_NOTE; note++) {
      const black = BLACK_PITCH_CLASSES.includes(note % 12);
      const left = black ? (whites - BLACK_KEY_OFFSET) / WHITE_KEY_COUNT : whites / WHITE_KEY_COUNT;
      const width = (black ? BLACK_KEY_WIDTH : 1) / WHITE_KEY_COUNT;
      const key = el("button", {
        className: "key " + (black ? "black" : "white"),
        attrs: { type: "button", "data-note": String(note), "aria-pressed": "false", "aria-label": keyLabel(note) },
        style: { left: left * 100 + "%", width: width * 100 + "%" },
      });
      // Where the key's centre lies across the keyboard, for a design that leans its keys into a bay.
      key.style.setProperty("--centre", String(left + width / 2));
      if (!black) whites++;
      attachKey(key, note);
      keys.push(key);
      keysBox.appendChild(key);
    }
  }

  const pointerHolder = (pointerId) => "p" + pointerId;

  function attachKey(key, note) {
    key.addEventListener("pointerdown", (event) => {
      if (!pressWithPrimary(key, event)) return;
      window.__glide = event.pointerId;
      noteOn(pointerHolder(event.pointerId), note);
    });
    key.addEventListener("pointermove", (event) => {
      if (event.pointerId !== window.__glide || !(event.buttons & 1)) return;
      const under = document.elementFromPoint(event.clientX, event.clientY);
      const target = under && under.closest("#keys .key");
      if (!target) return;
      const holder = pointerHolder(event.pointerId);
      const targetNote = Number(target.dataset.note);
      if (held.get(holder) === targetNote) return;
      noteOff(holder);
      noteOn(holder, targetNote);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      key.addEventListener(type, (event) => endPointerNote(event.pointerId));
    }
    key.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      if (!event.repeat) noteOn("enter", note);
    });
    key.addEventListener("keyup", (event) => { if (event.key === "Enter") noteOff("enter"); });
    key.addEventListener("blur", () => { if (held.has("enter")) noteOff("enter"); });
  }

  // A press ends once, however many of up, cancel and lost capture report it.
  function endPointerNote(pointerId) {
    const holder = pointerHolder(pointerId);
    if (window.__glide !== pointerId && !held.has(holder)) return;
    if (window.__glide === pointerId) window.__glide = null;
    noteOff(holder);
  }

  function paintKeys() {
    const sounding = new Set(held.values());
    for (const key of keys) {
      const pressed = String(sounding.has(Number(key.dataset.note)));
      if (key.getAttribute("aria-pressed") !== pressed) key.setAttribute("aria-pressed", pressed);
    }
  }

  function noteOn(holder, note) {
    if (engine()) engine().noteOn(holder, note);
    held.set(holder, note);
    paintKeys();
    status(`Note ${note} · ${held.size} held${STUDY}`);
  }

  function noteOff(holder) {
    if (engine()) engine().noteOff(holder);
    if (!held.has(holder)) return;
    held.delete(holder);
    paintKeys();
    status(held.size ? `${held.size} notes held${STUDY}` : "All notes released" + STUDY);
  }

  function releaseAll() {
    if (engine()) engine().release();
    held.clear();
    window.__glide = null;
    paintKeys();
    nodes.forEach(endDrag);
    state.values["Pitch wheel"] = UNSET_VALUE;
    repaint();
  }

  // ---- Presets ------------------------------------------------------------------------------------

  function loadPreset(n) {
    if (engine()) {
      engine().preset(n);
      return;
    }
    releaseAll();
    state.preset = ((n % DEMO_PRESETS.length) + DEMO_PRESETS.length) % DEMO_PRESETS.length;
    const [name, values] = DEMO_PRESETS[state.preset];
    MACROS.forEach((macro, i) => { state.values[macro] = values[i]; });
    repaint();
    save();
    status(`${name} · demo control snapshot, no audio`);
  }

  // ---- Advanced panel -----------------------------------------------------------------------------

  const advancedEffects = []; // per macro: its model list and enable mark
  let closeButton = null;

  function advancedKnob(name) {
    const entry = { id: name, type: "knob", x: 0, y: 0, w: 91, h: 91 };
    const knob = el("div", { className: "control knob", attrs: { "data-advanced-control": name, "aria-label": name, tabindex: "0" } }, [controlCanvas(entry)]);
    makeSliderRole(knob, entry);
    const readout = el("span", { className: "mini-readout" });
    const node = addNode(knob, entry, false, { readout });
    attachSlider(node);
    return el("div", { className: "mini-control" }, [el("span", { className: "mini-name", text: name }), knob, readout]);
  }

  function advancedGroup(title, cells, className = "hardware-group") {
    return el("section", { className }, [el("h3", { text: title }), el("div", { className: "mini-row" }, cells)]);
  }

  function effectGroup(macro) {
    const models = el("select", { className: "mini-model", attrs: { "aria-label": macro + " model" } }, EFFECT_MODELS[macro].map((model) => new Option(model, model)));
    models.addEventListener("change", () => {
      state.modes[macro] = models.value;
      save();
    });
    const enabledName = macro + " enabled";
    const mark = el("button", { className: "mini-enable", attrs: { type: "button", "aria-label": enabledName, "aria-pressed": "true" }, text: "●" });
    mark.addEventListener("click", () => set(enabledName, stored(enabledName) === 0 ? 100 : 0));
    advancedEffects.push({ macro, models, mark, enabledName });
    return advancedGroup(macro, [advancedKnob(macro), el("div", { className: "mini-control" }, [models, mark])], "hardware-group fx-group");
  }

  function buildAdvanced() {
    const tabs = ADVANCED_TABS.map((title, index) => el("button", {
      className: "adv-tab",
      attrs: { type: "button", "data-page": String(index), "aria-pressed": String(index === 0) },
      text: title,
    }));
    closeButton = el("button", { attrs: { type: "button", id: "close-advanced" }, text: "Main controls ↗" });
    const head = el("div", { className: "adv-head" }, [
      el("img", { className: "adv-logo", attrs: { src: PROGRAM_FACE_LETTERING.brand.src, alt: "Tolvarin", draggable: "false" } }),
      el("span", { className: "adv-name", text: "MARIVELT" }),
      el("div", { className: "adv-tabs" }, tabs),
      closeButton,
    ]);
    const pages = ADVANCED_GROUPS.map((groups) => el("div", { className: "hardware-page synthesis-page" },
      groups.map(([title, names]) => advancedGroup(title, names.map(advancedKnob)))));
    pages.push(el("div", { className: "hardware-page fx-page" }, MACROS.map(effectGroup)));
    pages.forEach((page, index) => { page.hidden = index !== 0; });
    advanced.append(head, el("div", { className: "hardware-pages" }, pages));
    advanced.style.setProperty("--height", design.keys[1] - ADVANCED_BOTTOM_GAP + "px");

    tabs.forEach((tab, index) => tab.addEventListener("click", () => {
      tabs.forEach((other) => other.setAttribute("aria-pressed", String(other === tab)));
      pages.forEach((page, p) => { page.hidden = p !== index; });
      repaint();
    }));
    closeButton.addEventListener("click", closeAdvanced);
  }

  function openAdvanced() {
    releaseAll();
    advanced.hidden = false;
    repaint();
    closeButton.focus({ preventScroll: true });
  }
  function closeAdvanced() {
    advanced.hidden = true;
    repaint();
  }

  // ---- Repaint ------------------------------------------------------------------------------------

  function setAttr(element, name, value) {
    if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  }

  function paintNode(node) {
    const { element, entry, canvas } = node;
    const name = entry.id;
    if (entry.type === "choice") {
      node.list.value = entry.options.includes(state.modes[name]) ? state.modes[name] : entry.options[0];
      return;
    }
    if (entry.type === "preset") {
      if (!engine() && state.preset < node.list.options.length) node.list.selectedIndex = state.preset;
      return;
    }
    const v = get(name);
    if (node.isSwitch) {
      setAttr(element, "aria-checked", String(name === "Advanced" ? !advanced.hidden : v !== 0));
    } else if (SLIDER_TYPES.has(entry.type)) {
      setAttr(element, "aria-valuenow", String(v));
      setAttr(element, "aria-valuetext", name === "Effect selector" ? selectedMacro() : v + " percent");
    }
    const art = window.MariveltArt;
    // Knobs of a hidden panel page are drawn when the page shows; a knob under its filmstrip keeps
    // its last drawing, out of sight, and is drawn again at the first change after it comes out.
    const covered = entry.type === "knob" && element.classList.contains("heritage-knob");
    if ((entry.type === "knob" || entry.type === "wheel") && v !== node.painted && !covered && !element.closest("[hidden]")) {
      if (entry.type === "knob") art.knob(canvas, v, design.metal);
      else (isProgramFace ? art.wheelSculpted : art.wheel)(canvas, v, design.accent);
      node.painted = v;
    } else if (BUTTON_TYPES.has(entry.type)) {
      const select = entry.type === "select";
      const on = select ? state.selected === MACROS.indexOf(name) : entry.type === "action" ? false : name === "Advanced" ? !advanced.hidden : v !== 0;
      if (on !== node.painted) {
        art.switchArt(canvas, on, design.accent, select);
        node.painted = on;
      }
      if (select) setAttr(element, "aria-pressed", String(on));
    }
    if (node.readout) node.readout.textContent = String(Math.round(v));
    element.style.setProperty("--value", String(v));
  }

  function repaint() {
    nodes.forEach(paintNode);
    if (presetCounter) presetCounter.textContent = String(state.preset + 1).padStart(3, "0");
    for (const { macro, models, mark, enabledName } of advancedEffects) {
      const mode = state.modes[macro];
      models.value = EFFECT_MODELS[macro].includes(mode) ? mode : EFFECT_MODELS[macro][0];
      setAttr(mark, "aria-pressed", String(stored(enabledName) !== 0));
    }
  }

  // ---- Utility bar --------------------------------------------------------------------------------

  function stateFileText() {
    return JSON.stringify({ schema: STATE_FILE_SCHEMA, values: state.values, preset: state.preset, selected: state.selected, modes: state.modes }, null, 2);
  }

  function offerStateFile() {
    const address = URL.createObjectURL(new Blob([stateFileText()], { type: "application/json" }));
    const link = el("a", { attrs: { href: address, download: STATE_FILE_NAME } });
    link.click();
    setTimeout(() => URL.revokeObjectURL(address), REVOKE_DELAY_MS);
  }

  async function loadStateFile(file) {
    try {
      if (file.size > STATE_FILE_LIMIT_BYTES) throw new Error("File too large");
      const data = JSON.parse(await file.text());
      if (!data || data.schema !== STATE_FILE_SCHEMA || !data.values) throw new Error("Not a Marivelt UI state");
      releaseAll();
      state = restoredState(data);
      repaint();
      save();
      status("UI state loaded");
    } catch (error) {
      status("Could not load state: " + error.message);
    }
  }

  let midiAccess = null;

  function midiMessage(input, [statusByte, data1, data2]) {
    const kind = statusByte >> 4;
    const holder = `m${input.id}:${statusByte & 15}:${data1}`;
    if (kind === 9 && data2 > 0) noteOn(holder, data1);
    else if (kind === 8 || kind === 9) noteOff(holder);
    else if (kind === 11 && (data1 === 120 || data1 === 123)) releaseAll();
    else if (kind === 11 && data1 === 1) set("Modulation wheel", (data2 / 127) * 100);
    else if (kind === 14) set("Pitch wheel", ((data1 + data2 * 128) / 16383) * 100);
  }

  function attachMidiInputs() {
    midiAccess.inputs.forEach((input) => { input.onmidimessage = (event) => midiMessage(input, event.data); });
  }
  function detachMidiInputs() {
    if (!midiAccess) return;
    midiAccess.inputs.forEach((input) => { input.onmidimessage = null; });
    midiAccess.onstatechange = null;
  }

  function connectMidi() {
    if (typeof navigator.requestMIDIAccess !== "function") {
      status("Web MIDI unavailable in this browser");
      return;
    }
    navigator.requestMIDIAccess({ sysex: false }).then((access) => {
      midiAccess = access;
      attachMidiInputs();
      access.onstatechange = () => {
        releaseAll();
        attachMidiInputs();
      };
      status(`${access.inputs.size} MIDI input(s) · visual response only`);
    }, (error) => status(error && error.message ? error.message : String(error)));
  }

  function setUpUtilityBar() {
    const on = (id, handler) => {
      const button = document.getElementById(id);
      if (button) button.addEventListener("click", handler);
    };
    on("reset", () => {
      releaseAll();
      state = defaultState();
      repaint();
      save();
      status("Controls reset" + STUDY);
    });
    on("save", offerStateFile);
    on("load", () => fileInput.click());
    on("midi", connectMidi);
    fileInput.addEventListener("change", async () => {
      const file = fileInput.files && fileInput.files[0];
      if (file) await loadStateFile(file);
      fileInput.value = "";
    });
  }

  // ---- Page-level handlers ------------------------------------------------------------------------

  function installPageHandlers() {
    window.addEventListener("resize", fitToWindow);
    window.addEventListener("blur", releaseAll);
    document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });
    window.addEventListener("keydown", (event) => {
      if (event.key !== "Escape") return;
      releaseAll();
      advanced.hidden = true;
      repaint();
    });
    // A release anywhere ends the glissando, so no note is left held off the keys.
    for (const type of ["pointerup", "pointercancel"]) {
      window.addEventListener(type, () => {
        if (window.__glide != null) endPointerNote(window.__glide);
      });
    }
    window.addEventListener("pagehide", () => {
      releaseAll();
      saveNow();
      detachMidiInputs();
    });
  }

  // ---- Start ----------------------------------------------------------------------------------------

  setUpFrame();
  fitToWindow();
  layCorrections();
  if (isProgramFace) layProgramFaceLettering();
  design.controls.forEach((entry) => controlsLayer.appendChild(buildControl(entry).element));
  design.wheels.forEach(([x, y, w, h], i) => {
    controlsLayer.appendChild(buildControl({ id: i === 0 ? "Pitch wheel" : "Modulation wheel", type: "wheel", x, y, w, h }).element);
  });
  buildAdvanced();
  buildKeyboard();
  setUpUtilityBar();
  installPageHandlers();
  repaint();
  const artLoaded = window.MariveltArt.load(design.metal).then(() => {
    nodes.forEach((node) => { node.painted = null; });
    repaint();
  }, () => status("Using live-rendered controls" + STUDY));

  // ---- Cover ----------------------------------------------------------------------------------------

  // The page shows only its background until what the face shows at start stands in place: its
  // images, fonts and control art, and whatever the later scripts hold it for (the processor's first
  // snapshot, the moved view switch, the filmstrip knobs). So it never shows half-built and then
  // rearranges. A face that takes longer than the limit shows as it stands.
  const COVER_LIMIT_MS = 20000;
  const coverHolds = [artLoaded];
  const holdCover = (promise) => { coverHolds.push(Promise.resolve(promise).catch(() => {})); };
  const pageLoaded = new Promise((resolve) => {
    if (document.readyState === "complete") resolve();
    else window.addEventListener("load", resolve, { once: true });
  });
  const uncover = () => document.documentElement.classList.remove("face-pending");
  // The limit runs on window.MariveltCoverClock where one was put in place before the page ran, so that a
  // test decides when the limit is over.
  (window.MariveltCoverClock || window).setTimeout(uncover, COVER_LIMIT_MS);
  // Scripts, module ones too, have all run and asked for their holds by then.
  document.addEventListener("DOMContentLoaded", () => {
    // The frame after: knobs draw their filmstrip in the frame that follows its arrival.
    Promise.all([pageLoaded, document.fonts.ready, ...coverHolds]).then(() => requestAnimationFrame(() => requestAnimationFrame(uncover)));
  }, { once: true });

  window.MariveltView = {
    holdCover,
    nodes: nodes.map(({ element, entry, isSwitch }) => ({ element, entry, isSwitch })),
    apply(values) {
      for (const [name, value] of Object.entries(values || {})) state.values[name] = faceValue(value);
      repaint();
    },
    releaseAll,
    heldNotes: () => [...held],
  };
})();
