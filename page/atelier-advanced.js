// Design 3's Advanced panel surfaces, its lettering decals and the one illuminated view switch that
// opens and closes the panel from the performance bay.
(function () {
  "use strict";

  const instrument = document.getElementById("instrument");
  if (instrument.dataset.design !== "3") return;

  const SVG = "http://www.w3.org/2000/svg";
  const ATLAS = "assets/atelier-advanced/lettering.json";
  const ATLAS_FOLDER = "assets/atelier-advanced/";
  const SURFACES = ["synthesis", "modulation", "effects"];
  const PAGE_BANKS = ["synth", "mod"];
  const FACE_DECAL_SCALE = 16 / 73;
  const DARK_INK_FROM_CENTRE = 1600;

  const advanced = document.getElementById("advanced");
  const tabs = [...advanced.querySelectorAll("[data-page]")];
  const closeButton = document.getElementById("close-advanced");
  let decalCount = 0;

  // The panel's surface follows its pressed tab.
  function followTabs() {
    const pressed = tabs.find((tab) => tab.getAttribute("aria-pressed") === "true");
    advanced.dataset.surface = SURFACES[pressed ? Number(pressed.dataset.page) : 0] || SURFACES[0];
  }
  followTabs();
  const tabWatch = new MutationObserver(followTabs);
  tabs.forEach((tab) => tabWatch.observe(tab, { attributes: true, attributeFilter: ["aria-pressed"] }));

  function svgElement(tag, attrs) {
    const node = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
    return node;
  }

  // One atlas entry, shown through its box: the sheet is neither copied nor resampled.
  function decalSvg(entry) {
    const [x, y, w, h] = entry.box;
    const id = "advanced-decal-" + decalCount++;
    const svg = svgElement("svg", { viewBox: `${x} ${y} ${w} ${h}`, "aria-hidden": "true" });
    const clip = svgElement("clipPath", { id });
    clip.appendChild(svgElement("rect", { x, y, width: w, height: h }));
    const image = svgElement("image", {
      href: ATLAS_FOLDER + entry.file, x: 0, y: 0, width: entry.size[0], height: entry.size[1], "clip-path": `url(#${id})`,
    });
    image.addEventListener("error", () => image.remove(), { once: true });
    svg.append(clip, image);
    return svg;
  }

  function giveDecal(atlas, element, key, label) {
    const entry = atlas[key];
    if (!element || !entry) return null;
    const svg = decalSvg(entry);
    element.replaceChildren(svg);
    element.classList.add("decal-label");
    element.setAttribute("aria-label", label);
    return svg;
  }

  function decoratePanel(atlas) {
    advanced.querySelectorAll(".synthesis-page").forEach((page, index) => {
      const bank = PAGE_BANKS[index];
      page.querySelectorAll(".hardware-group > h3").forEach((heading) => {
        const label = heading.textContent.toUpperCase();
        giveDecal(atlas, heading, bank + ":" + label, label);
      });
      page.querySelectorAll(".mini-name").forEach((name) => {
        const label = name.textContent;
        giveDecal(atlas, name, bank + ":" + label, label);
      });
    });
    tabs.forEach((tab) => {
      const label = tab.textContent.toUpperCase();
      giveDecal(atlas, tab, "modes:" + label, label);
    });
    giveDecal(atlas, closeButton, "modes:MAIN CONTROLS", "MAIN CONTROLS");

    for (const group of advanced.querySelectorAll(".fx-group")) {
      const name = group.querySelector(".mini-name");
      const faceDecal = name && document.querySelector(`.atelier-label[aria-label="${name.textContent.toUpperCase()}"] > svg`);
      if (faceDecal) {
        name.replaceChildren(faceDecal.cloneNode(true));
        name.classList.add("effect-decal");
      }
      const models = group.querySelector("select");
      if (!models) continue;
      const wrap = document.createElement("span");
      wrap.className = "mode-decal-wrap";
      const shown = document.createElement("span");
      shown.className = "mode-decal";
      models.replaceWith(wrap);
      wrap.append(shown, models);
      const follow = () => giveDecal(atlas, shown, "modes:" + models.value, models.value);
      follow();
      models.addEventListener("change", follow);
    }
  }

  function decorateFaceLabels(atlas) {
    for (const plaque of document.querySelectorAll("#controls .atelier-label:not(.major)")) {
      const label = plaque.getAttribute("aria-label") || plaque.textContent;
      const entry = atlas["main:" + label];
      if (!entry) continue;
      const svg = giveDecal(atlas, plaque, "main:" + label, label);
      svg.classList.add("lettering-decal");
      svg.style.setProperty("--decal-width", entry.box[2] * FACE_DECAL_SCALE + "px");
      svg.style.setProperty("--decal-height", entry.box[3] * FACE_DECAL_SCALE + "px");
      const centre = parseFloat(plaque.style.left) + parseFloat(plaque.style.width) / 2;
      if (centre >= DARK_INK_FROM_CENTRE) plaque.classList.add("dark-decal");
    }
  }

  // The Advanced switch moves to the performance bay and becomes the panel's only switch.
  function mountViewSwitch(atlas) {
    const viewSwitch = document.querySelector('#controls .control[data-control="Advanced"]');
    if (!viewSwitch) return;
    const plaque = document.querySelector('.atelier-label[data-label-for="Advanced"]');
    if (plaque) plaque.remove();
    instrument.appendChild(viewSwitch);
    viewSwitch.classList.add("shared-view-toggle");
    const label = document.createElement("span");
    label.className = "view-toggle-label";
    viewSwitch.appendChild(label);
    giveDecal(atlas, label, "main:ADVANCED", "ADVANCED");
    viewSwitch.setAttribute("aria-label", "Advanced");

    const follow = () => {
      const open = String(!advanced.hidden);
      viewSwitch.setAttribute("aria-expanded", open);
      viewSwitch.setAttribute("aria-checked", open);
    };
    follow();
    new MutationObserver(follow).observe(advanced, { attributes: true, attributeFilter: ["hidden"] });

    // While the panel is hidden the face's own handler opens it; while open, this closes it.
    viewSwitch.addEventListener("click", (event) => {
      if (!advanced.hidden) {
        event.stopImmediatePropagation();
        closeButton.click();
      }
      viewSwitch.focus({ preventScroll: true });
    }, true);
  }

  // The face is covered until the switch has moved and the sheets its decals cut are at hand.
  const decorated = fetch(ATLAS)
    .then((response) => {
      if (!response.ok) throw new Error("Cannot load " + ATLAS);
      return response.json();
    })
    .then((atlas) => {
      decoratePanel(atlas);
      decorateFaceLabels(atlas);
      giveDecal(atlas, closeButton, "main:MAIN CONTROLS", "MAIN CONTROLS");
      mountViewSwitch(atlas);
      const sheets = new Set(Object.values(atlas).map((entry) => ATLAS_FOLDER + entry.file));
      return Promise.allSettled([...sheets].map((sheet) => Object.assign(new Image(), { src: sheet }).decode()));
    })
    .catch(() => {
      // Without the atlas the labels keep their incised lettering and the switch its place.
    });
  window.MariveltView.holdCover(decorated);
})();
