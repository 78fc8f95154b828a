// The page bridge: the one page script that reaches native code. It runs the init round trip, the
// poll and the coalesced write queue, turns face values into normalised parameter values and back,
// plays the page keyboard, and offers window.Engine, window.MariveltEngine and
// window.MariveltModulePower to the face and the rack. The preset browser and the Advanced panel
// share its state.
import { getNativeFunction } from "./juce/index.js";
import { createAdvancedPanel } from "./advanced-panel.js";
import { createPresetBrowser } from "./preset-browser.js";

const POLL_MS = 70;
// A poll whose reply has not come by then is lost (a completion can be dropped on its way): the
// next tick polls again rather than waiting for good.
const POLL_LOST_MS = 1000;
const FLUSH_MS = 24;
const ECHO_GUARD_MS = 180;
const NEVER_WRITTEN = -1000;
const MIX_ON = 0.0005;
const NOTE_ON = 144;
const NOTE_OFF = 128;
const NOTE_VELOCITY = 100;
const EDITION_NOTE = "Advanced editing belongs to the full edition.";
const EDITION_NOTE_MS = 2400;
const EDITION_NOTE_GAP = 16;
const MIN_WIDTH = 640;
const FALLBACK_WIDTH = 1280;
const CHOP_DIVISIONS = ["1/1", "1/2", "1/4", "1/8", "1/16", "1/32"];
const CHOP_RATE = "mChopA";
const DEFAULT_BEND_RANGE = 2;
const PITCH_SPAN = 2.4;
const PITCH_CENTRE = 12;
const MIX_HALF_TRAVEL = 5;
const SKIN_SWEEP = { start: -135, perUnit: 2.7 };
const ART_WIDTH = 2048;
const LEVEL_FLOOR = 0.00001;
const DB_FLOOR = -100;

const MODULES = ["Drive", "Lofi", "Chop", "Grain", "Vibe", "Scan", "Delay", "Space"];
const KNOBS = ["A", "B", "C", "D", "E", "F"];
const MODULE_SUFFIXES = ["Model", ...KNOBS, "S1", "S2", "Sel", "Mix"];
// Per module, what its first and second small knob accept: words to find in the variant's knob
// labels, in order, or a fixed suffix.
const SMALL_KNOBS = {
  Drive: [{ words: ["tone"] }, { fixed: "Mix" }],
  Lofi: [{ words: ["bits"] }, { words: ["noise"] }],
  Chop: [{ words: ["rate"] }, { words: ["depth"] }],
  Grain: [{ words: ["size"] }, { words: ["texture"] }],
  Vibe: [{ words: ["depth"] }, { words: ["rate"] }],
  Scan: [{ words: ["freq", "band"] }, { words: ["motion", "reso", "texture", "amount"] }],
  Delay: [{ words: ["time"] }, { words: ["feedback"] }],
  Space: [{ words: ["size"] }, { fixed: "Mix" }],
};
const FACE_PARAMETERS = { Time: "glide", Output: "volume", Glide: "glideMode", "Pitch wheel": "pitchWheel", "Modulation wheel": "modWheel" };
const UTILITY_BUTTONS = ["reset", "save", "load", "midi"];

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const moduleParamId = (name, suffix) => "m" + name + suffix;
const moduleOf = (name) => MODULES.find((module) => name === module || name.startsWith(module + " ")) || null;
const chopSnap = (faceValue) => Math.round((faceValue / 100) * 5) * 20;
const chopDivision = (n) => CHOP_DIVISIONS[clamp(Math.round(n * 5), 0, 5)];
const signed = (n) => (n > 0 ? "+" : "") + (n === 0 ? 0 : n);
const underEditionMarker = () => window.MariveltZaza === true || document.documentElement.classList.contains("marivelt-lite");

const native = getNativeFunction("marivelt");
// Anything the page sends but a poll may leave the face out of step with the processor's report.
let pageActed = true;
const call = (command, ...args) => {
  if (command !== "snapshot") pageActed = true;
  return Promise.resolve(native(command, ...args)).catch(() => null);
};

// ---- Bridge state ----------------------------------------------------------------------------------

const bridge = {
  data: {},
  meta: {},
  values: {},
  dragging: new Set(),
  rack: null,
  lettering: null,
  call,
  write,
  raw,
  setDiscrete,
  toNormalised,
  fromNormalised,
  chopDivision,
  isOn,
  togglePower,
  pushModules,
  pushModuleMetadata,
  previewId,
  refresh,
  apply,
};
const localWrites = new Map();
const pendingWrites = new Map();
let flushScheduled = false;
const notes = new Map();
const macroSuffix = {};
const lastMix = {};
let glideMode = 1;
let pollStarted = null;
let pollSerial = 0;
const smallKnobElements = new Map(); // control name -> element
const boundIds = new Map(); // small knob name -> parameter id
let panel = null;
let browser = null;

const view = () => window.MariveltView;
// A hidden Advanced panel (always, under the edition marker) is brought up to date when it shows,
// not at every write and poll.
const panelShown = () => !document.getElementById("advanced").hidden;
const now = () => performance.now();

// ---- Conversions -----------------------------------------------------------------------------------

function span(id) {
  const entry = bridge.meta[id];
  return entry.max - entry.min || 1;
}
function raw(id) {
  const entry = bridge.meta[id];
  return entry ? entry.min + (entry.max - entry.min) * (Number(bridge.values[id]) || 0) : 0;
}
function toNormalised(id, value) {
  const entry = bridge.meta[id];
  if (!entry) return 0;
  if (entry.boolean) return value ? 1 : 0;
  return clamp((Number(value) - entry.min) / span(id), 0, 1);
}
function fromNormalised(id, n) {
  const entry = bridge.meta[id];
  if (!entry) return 0;
  return entry.boolean ? n > 0.5 : entry.min + (entry.max - entry.min) * n;
}
function setDiscrete(id, index) {
  return (index - bridge.meta[id].min) / span(id);
}

function previewId(name) {
  const id = "preview:" + name;
  if (!bridge.meta[id]) {
    bridge.meta[id] = { id, name, default: 0.5, min: 0, max: 1, unit: "", boolean: false, choices: [] };
    bridge.values[id] = 0.5;
  }
  return id;
}

// ---- Writes ----------------------------------------------------------------------------------------

// The one path by which the page changes a parameter.
function write(id, v) {
  if (!id) return;
  let value = clamp(Number(v) || 0, 0, 1);
  if (id === CHOP_RATE) value = Math.round(value * 5) / 5;
  bridge.values[id] = value;
  localWrites.set(id, now());
  if (panel && panelShown()) panel.updateFields();
  if (id === CHOP_RATE && bridge.rack) bridge.rack.applyValues("Chop", { A: value * 10 });
  if (id.startsWith("preview:")) return;
  pendingWrites.delete(id);
  pendingWrites.set(id, value);
  scheduleFlush();
}

// The frame delivers sooner while the view shows; the timer delivers while frames stop.
function scheduleFlush() {
  if (flushScheduled) return;
  flushScheduled = true;
  requestAnimationFrame(flush);
  setTimeout(flush, FLUSH_MS);
}
function flush() {
  flushScheduled = false;
  for (const [id, value] of pendingWrites) {
    pendingWrites.delete(id);
    call("set", id, value);
  }
}

// ---- Poll and apply --------------------------------------------------------------------------------

async function refresh() {
  if (pollStarted !== null && now() - pollStarted < POLL_LOST_MS) return;
  const serial = ++pollSerial;
  pollStarted = now();
  try {
    const reply = await call("snapshot");
    if (serial !== pollSerial || (!pageActed && reply === settledReply)) return;
    const news = pageActed || bringsNews(reply);
    settledReply = news ? null : reply;
    if (news) apply(reply);
  } finally {
    if (serial === pollSerial) pollStarted = null;
  }
}

// A repeated report comes as the very object parsed for the first: once it was found to bring no
// news, it is not compared again (comparing it cost more than the poll's round trip).
let settledReply = null;

// At rest every poll brings the same report, and walking the face, keys, browser and panel for it
// was most of the editor's idle cost: a reply that repeats the one applied changes nothing.
const SNAPSHOT_SCALARS = ["preset", "name", "generation", "level", "bend", "mod"];
function bringsNews(reply) {
  if (!reply || typeof reply !== "object" || !reply.values || typeof reply.values !== "object") return false;
  const data = bridge.data;
  if (SNAPSHOT_SCALARS.some((key) => !Object.is(reply[key], data[key]))) return true;
  if (!sameEntries(reply.values, bridge.values) || !sameEntries(reply.texts, data.texts)) return true;
  const held = Array.isArray(reply.held) ? reply.held : [];
  const wasHeld = Array.isArray(data.held) ? data.held : [];
  return held.length !== wasHeld.length || held.some((note, i) => note !== wasHeld[i]);
}
function sameEntries(next, last) {
  if (!next || !last || typeof next !== "object") return next === last;
  for (const key in next) if (next[key] !== last[key]) return false;
  return true;
}

function apply(reply) {
  if (!reply || typeof reply !== "object" || !reply.values || typeof reply.values !== "object") return;
  pageActed = false;
  Object.assign(bridge.data, reply);
  const time = now();
  for (const [id, value] of Object.entries(reply.values)) {
    const written = localWrites.has(id) ? localWrites.get(id) : NEVER_WRITTEN;
    if (bridge.dragging.has(id) || time - written <= ECHO_GUARD_MS) continue;
    bridge.values[id] = value;
  }
  showOnFace(faceValues());
  browser.selectCurrent();
  lightKeys();
  if (bridge.rack && panel.showsRack()) pushModules();
  browser.followProcessor();
  if (panelShown()) panel.applied();
  writeStatusLine();
}

function valueOr(id, fallback) {
  const v = Number(bridge.values[id]);
  return id in bridge.values && Number.isFinite(v) ? v : fallback;
}

function faceValues() {
  const data = bridge.data;
  const face = {
    Time: valueOr("glide", 0) * 100,
    Output: valueOr("volume", 0) * 100,
    Glide: Math.round(raw("glideMode")) !== 0 ? 100 : 0,
    "Pitch wheel": clamp(50 + ((Number(data.bend) || 0) / 16383 - 0.5) * 100 + (valueOr("pitchWheel", 0.5) - 0.5) * 100, 0, 100),
    "Modulation wheel": clamp(((Number(data.mod) || 0) / 127) * 100 + valueOr("modWheel", 0) * 100, 0, 100),
  };
  bindEffectControls();
  for (const name of MODULES) face[name] = valueOr(moduleParamId(name, macroSuffix[name] || "Mix"), 0) * 100;
  for (const name of smallKnobElements.keys()) {
    const id = boundIds.get(name);
    face[name] = id ? valueOr(id, 0) * 100 : 50;
  }
  return face;
}

// The face repaints every control on each hand-over, and an unchanged value still costs the view a
// frame: only what changed is handed over, and nothing while nothing did.
const faceShown = new Map();
function showOnFace(face) {
  const changed = {};
  for (const [name, value] of Object.entries(face)) {
    if (faceShown.get(name) === value) continue;
    faceShown.set(name, value);
    changed[name] = value;
  }
  if (Object.keys(changed).length) view().apply(changed);
}

function writeStatusLine() {
  const feedback = document.getElementById("feedback");
  if (!feedback) return;
  const level = Number(bridge.data.level) || 0;
  const db = Math.max(DB_FLOOR, 20 * Math.log10(level > 0 ? level : LEVEL_FLOOR));
  const text = String(bridge.data.name ?? "") + " · " + db.toFixed(1) + " dBFS";
  if (feedback.textContent !== text) feedback.textContent = text;
}

// ---- Face controls to parameters -------------------------------------------------------------------

function variantLabels(name) {
  const variants = (bridge.data.moduleLabels || {})[name] || [];
  const entry = variants[Math.round(raw(moduleParamId(name, "Model")))];
  return entry && Array.isArray(entry.knobs) ? entry.knobs.map((label) => String(label || "").toLowerCase()) : [];
}

// Each small knob takes the first knob whose label holds one of its words; the large knob keeps
// off whatever the small knobs hold while the variant has a free labelled knob.
function bindModule(name) {
  const labels = variantLabels(name);
  const taken = [];
  const suffixes = SMALL_KNOBS[name].map((rule) => {
    let suffix = null;
    if (rule.fixed) suffix = rule.fixed;
    for (const word of rule.words || []) {
      const index = labels.findIndex((label) => label.includes(word));
      if (index >= 0 && !taken.includes(KNOBS[index])) {
        suffix = KNOBS[index];
        break;
      }
    }
    if (!suffix) suffix = KNOBS.find((letter, i) => labels[i] && !taken.includes(letter)) || null;
    if (suffix) taken.push(suffix);
    return suffix;
  });
  macroSuffix[name] = !taken.includes("Mix") ? "Mix"
    : KNOBS.find((letter, i) => labels[i] && !taken.includes(letter)) || "Mix";
  return suffixes;
}

function bindEffectControls() {
  for (const name of MODULES) {
    const smallNames = [...smallKnobElements.keys()].filter((control) => moduleOf(control) === name);
    const suffixes = bindModule(name);
    smallNames.forEach((control, i) => {
      const element = smallKnobElements.get(control);
      const id = suffixes[i] && bridge.meta[moduleParamId(name, suffixes[i])] ? moduleParamId(name, suffixes[i]) : null;
      if (id) boundIds.set(control, id);
      else boundIds.delete(control);
      if (element.dataset.param !== (id || undefined)) {
        if (id) element.dataset.param = id;
        else delete element.dataset.param;
      }
    });
    for (const control of [name, ...smallNames]) {
      const element = controlElement(control);
      if (!element) continue;
      if (element.tabIndex !== 0) element.tabIndex = 0;
      if (element.hasAttribute("aria-disabled")) element.removeAttribute("aria-disabled");
    }
  }
}

const controlElement = (name) => {
  const node = view().nodes.find((entry) => entry.entry.id === name);
  return node ? node.element : null;
};

function idFor(name) {
  const fixed = FACE_PARAMETERS[name];
  if (fixed) return bridge.meta[fixed] ? fixed : null;
  const module = moduleOf(name);
  if (!module) return null;
  if (name === module) {
    const id = moduleParamId(module, macroSuffix[module] || "Mix");
    return bridge.meta[id] ? id : null;
  }
  return boundIds.get(name) || null;
}

function setFace(name, value) {
  let v = clamp(Number(value) || 0, 0, 100);
  const id = idFor(name);
  if (id === CHOP_RATE) v = chopSnap(v);
  if (name === "Glide") {
    toggleGlide();
    return;
  }
  showOnFace({ [name]: v });
  write(id || previewId(name), v / 100);
}

function toggleGlide() {
  if (!bridge.meta.glideMode) return;
  const mode = Math.round(raw("glideMode"));
  if (mode !== 0) {
    glideMode = mode;
    write("glideMode", setDiscrete("glideMode", 0));
  } else {
    write("glideMode", setDiscrete("glideMode", glideMode));
  }
}

function readoutFor(name, uiValue) {
  if (name === "Pitch wheel") {
    const range = bridge.meta.bendRange ? raw("bendRange") : DEFAULT_BEND_RANGE;
    return signed(Math.round((uiValue / 100 - 0.5) * 2 * range * 10) / 10) + " st";
  }
  const id = idFor(name);
  if (id === CHOP_RATE) return chopDivision(chopSnap(uiValue) / 100);
  const module = moduleOf(name);
  if (id && module) {
    const letter = KNOBS.indexOf(id.slice(moduleParamId(module, "").length));
    if (letter >= 0 && variantLabels(module)[letter] === "pitch") {
      const plain = fromNormalised(id, uiValue / 100);
      return signed(Math.round(plain * PITCH_SPAN - PITCH_CENTRE)) + " semitones";
    }
  }
  return null;
}

// ---- Gestures on the effect controls ---------------------------------------------------------------

function bindGestures() {
  for (const { element, entry } of view().nodes) {
    if (!moduleOf(entry.id)) continue;
    let open = null;
    element.addEventListener("pointerdown", () => {
      const id = idFor(entry.id);
      if (!id || open) return;
      open = id;
      bridge.dragging.add(id);
      call("begin", id);
    });
    const end = () => {
      if (!open) return;
      call("end", open);
      bridge.dragging.delete(open);
      open = null;
    };
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) element.addEventListener(type, end);
  }
}

// ---- Keyboard --------------------------------------------------------------------------------------

const holdsNote = (note) => [...notes.values()].includes(note);

function noteOn(holder, note) {
  if (notes.has(holder)) noteOff(holder);
  const sounding = holdsNote(note);
  notes.set(holder, note);
  if (!sounding) call("midi", NOTE_ON, note, NOTE_VELOCITY);
}
function noteOff(holder) {
  if (!notes.has(holder)) return;
  const note = notes.get(holder);
  notes.delete(holder);
  if (!holdsNote(note)) call("midi", NOTE_OFF, note, 0);
}
// The face lets go of its own controls too (the pitch wheel springs back): the next apply hands it
// every value again.
function release() {
  notes.clear();
  faceShown.clear();
  call("release");
}

function lightKeys() {
  const held = new Set(Array.isArray(bridge.data.held) ? bridge.data.held.map(Number) : []);
  for (const note of notes.values()) held.add(note);
  for (const key of document.querySelectorAll("#keys .key")) {
    const pressed = String(held.has(Number(key.dataset.note)));
    if (key.getAttribute("aria-pressed") !== pressed) key.setAttribute("aria-pressed", pressed);
  }
}

// ---- Module power and the rack ---------------------------------------------------------------------

function isOn(name) {
  return valueOr(moduleParamId(name, "Mix"), 0) >= MIX_ON;
}

// Only the dot records a Mix to come back to: a knob turned down by hand passes every small value.
function togglePower(name) {
  const id = moduleParamId(name, "Mix");
  if (!bridge.meta[id]) return;
  if (isOn(name)) {
    lastMix[name] = bridge.values[id];
    write(id, 0);
  } else {
    write(id, lastMix[name] >= MIX_ON ? lastMix[name] : toNormalised(id, MIX_HALF_TRAVEL));
  }
  if (bridge.rack) bridge.rack.applyValues(name, { On: isOn(name), Mix: fromNormalised(id, bridge.values[id]) });
}

function pushModules() {
  for (const name of MODULES) {
    const values = { On: isOn(name) };
    for (const suffix of MODULE_SUFFIXES) {
      const id = moduleParamId(name, suffix);
      if (!bridge.meta[id]) continue;
      const plain = fromNormalised(id, valueOr(id, 0));
      values[suffix] = suffix === "Model" || suffix === "Sel" ? Math.round(plain)
        : suffix === "S1" || suffix === "S2" ? Boolean(plain) : plain;
    }
    bridge.rack.applyValues(name, values);
  }
}

function pushModuleMetadata() {
  const allLabels = bridge.data.moduleLabels || {};
  for (const name of MODULES) {
    const metadata = {};
    const models = (bridge.meta[moduleParamId(name, "Model")] || {}).choices || [];
    if (models.length) metadata.models = models;
    const variants = allLabels[name] || [];
    if (variants.length) {
      metadata.labelsByModel = variants.map((entry) => ({
        ...Object.fromEntries(KNOBS.map((key, i) => [key, (entry.knobs || [])[i] || ""])),
        S1: entry.s1 || "", S2: entry.s2 || "", Sel: entry.selector || "",
      }));
    }
    const current = variants[Math.round(raw(moduleParamId(name, "Model")))];
    if (current && current.choices) metadata.selectorChoices = current.choices;
    bridge.rack.applyMetadata(name, metadata);
  }
}

function writeModule(name, suffix, value) {
  const id = moduleParamId(name, suffix);
  if (suffix === "On" || !bridge.meta[id]) return;
  write(id, toNormalised(id, value));
  if (suffix === "Mix" && bridge.rack) bridge.rack.applyValues(name, { On: toNormalised(id, value) >= MIX_ON });
}

// ---- Resize grip -----------------------------------------------------------------------------------

function addResizeGrip() {
  const grip = document.createElement("div");
  grip.className = "resize-grip";
  grip.title = "Drag to resize";
  grip.setAttribute("role", "button");
  grip.setAttribute("aria-label", "Resize plugin window");
  let drag = null;
  grip.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    grip.setPointerCapture(event.pointerId);
    // The width can read 0 before layout.
    const width = window.innerWidth || document.documentElement.clientWidth || FALLBACK_WIDTH;
    drag = { width, screenX: event.screenX };
    grip.classList.add("dragging");
  });
  // Screen coordinates: the window moves under the pointer while it resizes.
  grip.addEventListener("pointermove", (event) => {
    if (!drag) return;
    call("resize", Math.max(MIN_WIDTH, Math.round(drag.width + event.screenX - drag.screenX)));
  });
  for (const type of ["pointerup", "pointercancel"]) {
    grip.addEventListener(type, () => {
      drag = null;
      grip.classList.remove("dragging");
    });
  }
  document.body.appendChild(grip);
}

// ---- Edition lock ----------------------------------------------------------------------------------

function installEditionLock() {
  const instrument = document.getElementById("instrument");
  const advanced = document.getElementById("advanced");
  const note = document.createElement("div");
  note.className = "edition-note";
  note.setAttribute("role", "status");
  note.textContent = EDITION_NOTE;
  instrument.appendChild(note);
  let hideTimer = 0;
  const isAdvancedButton = (target) => target instanceof Element && target.closest('[data-control="Advanced"]');

  function show(button) {
    const box = button.getBoundingClientRect();
    const plane = instrument.getBoundingClientRect();
    const scale = plane.width / ART_WIDTH || 1;
    note.style.left = (box.right - plane.left) / scale + EDITION_NOTE_GAP + "px";
    note.style.top = (box.top + box.height / 2 - plane.top) / scale + "px";
    note.classList.add("visible");
    clearTimeout(hideTimer);
    hideTimer = setTimeout(hide, EDITION_NOTE_MS);
  }
  function hide() {
    clearTimeout(hideTimer);
    note.classList.remove("visible");
  }

  for (const type of ["pointerdown", "pointerup", "mousedown", "mouseup", "click", "dblclick"]) {
    document.addEventListener(type, (event) => {
      const button = isAdvancedButton(event.target);
      if (!button) {
        if (type === "pointerdown") hide();
        return;
      }
      event.stopImmediatePropagation();
      event.preventDefault();
      if (type === "click") show(button);
    }, true);
  }
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") hide();
    const button = isAdvancedButton(event.target);
    if (!button || event.key !== "Enter") return;
    event.stopImmediatePropagation();
    event.preventDefault();
    show(button);
  }, true);
  // Whatever asks (a key, a stored view), the panel stays shut.
  new MutationObserver(() => { if (!advanced.hidden) advanced.hidden = true; }).observe(advanced, { attributes: true, attributeFilter: ["hidden"] });
  advanced.hidden = true;
}

// ---- Space belongs to the host's transport ---------------------------------------------------------

// Text boxes (the preset search, a preset's name) keep their spaces.
const takesText = (element) => element.isContentEditable || element instanceof HTMLTextAreaElement
  || (element instanceof HTMLInputElement && !["button", "checkbox", "radio", "range", "submit", "reset", "file", "color"].includes(element.type));

function installSpaceRule() {
  window.addEventListener("keydown", (event) => {
    if (event.key !== " ") return;
    const focused = document.activeElement;
    if (!focused || focused === document.body || focused === document.documentElement || takesText(focused)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    focused.blur();
  }, true);
}

// ---- Knob skin and caption font --------------------------------------------------------------------

function installVintageSkin() {
  const heritage = window.HeritageKnob;
  if (!heritage) return;
  const skins = new Map();

  // A missing or empty attribute is not a number either.
  const skinValue = (value) => {
    const v = typeof value === "number" ? value : parseFloat(value);
    return Number.isFinite(v) ? clamp(v, 0, 100) : 50;
  };
  const valueOf = (skin) => skinValue(skin.valueElement ? skin.valueElement.getAttribute("aria-valuenow") : skin.ownValue);
  function turn(skin) {
    const angle = SKIN_SWEEP.start + valueOf(skin) * SKIN_SWEEP.perUnit + "deg";
    skin.image.style.transform = "rotate(" + angle + ")";
    const hit = skin.target.querySelector(".knob-hit");
    if (hit) hit.style.transform = "rotate(" + angle + ")";
  }

  window.HeritageKnob = {
    ready: heritage.ready,
    mount(target, valueElement) {
      if (!target || skins.has(target)) return;
      heritage.unmount(target);
      const image = new Image();
      image.className = "vintage-knob";
      image.src = "assets/vintage/knob.png";
      image.alt = "";
      image.draggable = false;
      image.setAttribute("aria-hidden", "true");
      const canvases = [...target.querySelectorAll(":scope > canvas")];
      canvases.forEach((canvas) => { canvas.style.visibility = "hidden"; });
      target.classList.add("heritage-knob");
      target.appendChild(image);
      const skin = { target, image, canvases, valueElement: valueElement || null, ownValue: 50, observer: null };
      if (skin.valueElement) {
        skin.observer = new MutationObserver(() => turn(skin));
        skin.observer.observe(skin.valueElement, { attributes: true, attributeFilter: ["aria-valuenow"] });
      }
      skins.set(target, skin);
      turn(skin);
    },
    unmount(target) {
      const skin = skins.get(target);
      if (skin) {
        if (skin.observer) skin.observer.disconnect();
        skin.image.remove();
        skin.canvases.forEach((canvas) => { canvas.style.visibility = ""; });
        skins.delete(target);
      }
      heritage.unmount(target);
    },
    setValue(target, value) {
      const skin = skins.get(target);
      if (!skin) return;
      skin.ownValue = value;
      turn(skin);
    },
    setLighting() {},
  };
  const remount = () => document.querySelectorAll("#controls .control.knob").forEach((knob) => window.HeritageKnob.mount(knob, knob));
  heritage.ready.then(remount, remount);
}

function applyPageOptions() {
  const query = new URLSearchParams(location.search);
  if (query.get("knob") === "vintage") installVintageSkin();
  const fonts = query.get("fxfont");
  if (fonts) {
    const [caption, value] = fonts.split("|");
    const root = document.documentElement.style;
    if (caption) root.setProperty("--fx-caption-font", caption + ",MariveltPanel,Arial");
    if (value) root.setProperty("--fx-value-font", value + ",MariveltPanel,Arial");
  }
}

// ---- Start-up --------------------------------------------------------------------------------------

async function fetchJson(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error("Cannot load " + path);
  return response.json();
}

function hideUtilityBar() {
  UTILITY_BUTTONS.forEach((id) => { const button = document.getElementById(id); if (button) button.remove(); });
  document.querySelectorAll(".clean-plate-link").forEach((link) => link.remove());
  const utility = document.getElementById("utility");
  if (utility) utility.hidden = true;
}

async function start() {
  const presetBox = document.querySelector(".control.preset");
  if (presetBox) presetBox.querySelector("select").replaceChildren(new Option("", ""));
  if (underEditionMarker()) installEditionLock();

  const init = await call("init");
  if (!init || !init.values) return;
  bridge.data = { ...init };
  for (const entry of init.parameters || []) bridge.meta[entry.id] = entry;
  bridge.values = { ...init.values };

  bridge.lettering = {
    atlas: await fetchJson("assets/atelier-advanced/lettering.json"),
    captions: await fetchJson("labels-complete.json"),
  };
  applyPageOptions();

  window.Engine = {
    readout: readoutFor,
    set: setFace,
    preset(n) {
      const count = (bridge.data.presets || []).length;
      if (count) call("preset", clamp(Math.round(Number(n) || 0), 0, count - 1));
    },
    noteOn,
    noteOff,
    release,
  };
  // The face shows at the latest when its cover's time runs out, which a slow start can outlast, and
  // until now its keys played on their own: the keys it holds sound from here, under their holders,
  // so that letting go of them still ends them.
  for (const [holder, note] of view().heldNotes()) noteOn(holder, note);

  for (const { element, entry } of view().nodes) {
    const module = moduleOf(entry.id);
    if (module && entry.id !== module) smallKnobElements.set(entry.id, element);
  }
  browser = createPresetBrowser(bridge);
  addResizeGrip();
  hideUtilityBar();
  bindGestures();
  panel = createAdvancedPanel(bridge);
  new MutationObserver(() => { if (panelShown()) panel.applied(); })
    .observe(document.getElementById("advanced"), { attributes: true, attributeFilter: ["hidden"] });
  installSpaceRule();

  bridge.rack = window.MariveltModulesReady ? await window.MariveltModulesReady.catch(() => null) : null;
  window.MariveltModulePower = togglePower;
  window.MariveltEngine = { writeModule };
  panel.renderAdvanced();
  apply(init);
  setInterval(refresh, POLL_MS);
  window.addEventListener("blur", release);
  window.addEventListener("pagehide", release);
}

// The face stays covered until the first snapshot has filled the preset box and set the controls.
window.MariveltView?.holdCover(start());
