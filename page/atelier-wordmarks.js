// Design 3's effect-name labels take the geometry of their wordmark decals: wider and taller plaques,
// centred under their knobs and raised a little towards them.
(function () {
  "use strict";

  if (document.getElementById("instrument").dataset.design !== "3") return;

  const EFFECT_NAMES = ["DRIVE", "LOFI", "CHOP", "GRAIN", "VIBE", "SCAN", "DELAY", "SPACE"];
  const WIDTH = 160;
  const WIDE = { DELAY: 178 };
  const HEIGHT = 40;
  const RAISE = 7;

  for (const plaque of document.querySelectorAll(".atelier-label.major")) {
    const name = plaque.getAttribute("aria-label");
    if (!EFFECT_NAMES.includes(name)) continue;
    const centre = parseFloat(plaque.style.left) + parseFloat(plaque.style.width) / 2;
    const width = WIDE[name] || WIDTH;
    plaque.classList.add("effect-wordmark");
    plaque.style.left = centre - width / 2 + "px";
    plaque.style.width = width + "px";
    plaque.style.top = parseFloat(plaque.style.top) - RAISE + "px";
    plaque.style.height = HEIGHT + "px";
  }
})();
