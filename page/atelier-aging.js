// Design 3's age: a wear layer on every knob that turns with its body, drawn once from a seeded
// generator so every load shows the same wear, and incised lettering on every label plaque.
(function () {
  "use strict";

  // Without a graphics processor the compositor copies every canvas at every frame, changed or not;
  // a desynchronized canvas it takes as it stands, and these change only now and then.
  const ON_SCREEN = { desynchronized: true };

  if (document.getElementById("instrument").dataset.design !== "3") return;

  const SVG = "http://www.w3.org/2000/svg";
  const WEAR_SIZE = 384;
  const WEAR_SEED = 8301;
  const WEAR_SEED_STEP = 79;
  const CENTRE = [192, 189];
  const CAP_RADIUS = 91;
  const SPECKS = 220;
  const SCRATCHES = 42;
  const SWEEP_START = -135;
  const DEGREES_PER_UNIT = 2.7;

  const LETTERING = {
    font: "Helvetica Neue,Arial,sans-serif",
    height: 26,
    baseline: 19,
    major: { size: 21, spacing: 1.15 },
    minor: { size: 14, spacing: 0.5 },
    darkFromLeft: 1560,
    majorDarkBelowLeft: 430,
    cut: { dy: -0.75, fill: "#080604", opacity: 0.85 },
    lip: { dy: 0.85, fill: "#fff1cc", opacityOnDark: 0.46, opacityOnLight: 0.27 },
    ink: { dark: "#282019", light: "#e6d9b9" },
  };

  // Linear congruential generator: seed' = seed x 1664525 + 1013904223 modulo 2^32.
  function generator(seed) {
    let state = seed >>> 0;
    return () => {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
      return state / 4294967296;
    };
  }

  function drawWear(canvas, seed) {
    const draw = generator(seed);
    const ctx = canvas.getContext("2d", ON_SCREEN);
    const [cx, cy] = CENTRE;
    for (let k = 0; k < SPECKS; k++) {
      const angle = Math.PI * 2 * draw();
      const distance = 122 + 48 * draw();
      const rx = 1 + 3.3 * draw();
      const ry = 0.7 + 1.5 * draw();
      ctx.beginPath();
      ctx.ellipse(cx + Math.cos(angle) * distance, cy + Math.sin(angle) * distance, rx, ry, angle, 0, Math.PI * 2);
      ctx.fillStyle = k % 3 === 0 ? "rgba(14,10,5,.5)" : "rgba(198,174,132,.48)";
      ctx.fill();
    }
    ctx.save();
    ctx.beginPath();
    ctx.arc(cx, cy, CAP_RADIUS, 0, Math.PI * 2);
    ctx.clip();
    ctx.fillStyle = "rgba(127,91,40,.14)";
    ctx.fill();
    ctx.lineCap = "round";
    for (let k = 0; k < SCRATCHES; k++) {
      const x = 115 + 150 * draw();
      const y = 110 + 155 * draw();
      ctx.lineWidth = 1 + 1.1 * draw();
      const dx = 5 + 22 * draw();
      const dy = -1 - 3 * draw();
      ctx.beginPath();
      ctx.moveTo(x, y);
      ctx.lineTo(x + dx, y + dy);
      ctx.strokeStyle = k % 3 === 0 ? "rgba(245,228,187,.53)" : "rgba(26,21,13,.36)";
      ctx.stroke();
    }
    ctx.restore();
  }

  function turn(canvas, knob) {
    const value = Number(knob.getAttribute("aria-valuenow")) || 0;
    canvas.style.transform = `rotate(${SWEEP_START + DEGREES_PER_UNIT * value}deg)`;
  }

  // Wear of knobs on a hidden panel page is drawn, once, when the page first shows.
  const undrawn = [];
  function drawShownWear() {
    for (let i = undrawn.length - 1; i >= 0; i--) {
      const { canvas, knob, seed } = undrawn[i];
      if (knob.closest("[hidden]")) continue;
      drawWear(canvas, seed);
      undrawn.splice(i, 1);
    }
    if (!undrawn.length) panelWatch.disconnect();
  }
  const panelWatch = new MutationObserver(drawShownWear);

  document.querySelectorAll(".control.knob").forEach((knob, i) => {
    const canvas = document.createElement("canvas");
    canvas.className = "atelier-patina";
    canvas.width = canvas.height = WEAR_SIZE;
    canvas.setAttribute("aria-hidden", "true");
    undrawn.push({ canvas, knob, seed: WEAR_SEED + WEAR_SEED_STEP * i });
    knob.appendChild(canvas);
    turn(canvas, knob);
    new MutationObserver(() => turn(canvas, knob)).observe(knob, { attributes: true, attributeFilter: ["aria-valuenow"] });
  });
  panelWatch.observe(document.getElementById("advanced"), { attributes: true, subtree: true, attributeFilter: ["hidden"] });
  drawShownWear();

  function svgElement(tag, attrs) {
    const node = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
    return node;
  }

  function incised(text, width, major, dark) {
    const type = major ? LETTERING.major : LETTERING.minor;
    const svg = svgElement("svg", { viewBox: `0 0 ${width} ${LETTERING.height}`, "aria-hidden": "true" });
    const layer = (dy, fill, opacity) => {
      const line = svgElement("text", {
        x: width / 2, y: LETTERING.baseline + dy, "text-anchor": "middle", "font-weight": "bold",
        "font-family": LETTERING.font, "font-size": type.size, "letter-spacing": type.spacing, fill, opacity,
      });
      line.textContent = text;
      svg.appendChild(line);
    };
    layer(LETTERING.cut.dy, LETTERING.cut.fill, LETTERING.cut.opacity);
    layer(LETTERING.lip.dy, LETTERING.lip.fill, dark ? LETTERING.lip.opacityOnDark : LETTERING.lip.opacityOnLight);
    layer(0, dark ? LETTERING.ink.dark : LETTERING.ink.light, 1);
    return svg;
  }

  for (const plaque of document.querySelectorAll(".atelier-label")) {
    const text = plaque.textContent;
    const left = parseFloat(plaque.style.left);
    const major = plaque.classList.contains("major");
    const dark = left > LETTERING.darkFromLeft || (major && left < LETTERING.majorDarkBelowLeft);
    plaque.setAttribute("aria-label", text);
    plaque.classList.toggle("dark-lettering", dark);
    plaque.replaceChildren(incised(text, parseFloat(plaque.style.width), major, dark));
  }
})();
