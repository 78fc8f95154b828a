// Design 3's knob: a fluted phenolic body with a small turned cap, its rim tinted by the enamel
// zone it stands on. Replaces the plain knob drawing while design 3 is shown.
(function () {
  "use strict";

  // Without a graphics processor the compositor copies every canvas at every frame, changed or not;
  // a desynchronized canvas it takes as it stands, and these change only now and then.
  const ON_SCREEN = { desynchronized: true };

  const art = window.MariveltArt;
  const plainKnob = art.knob;

  // Enamel zones of the design-3 panel by the knob's left edge in the art plane.
  const ZONES = [
    { below: 450, light: "#c9af79", dark: "#9b7d4b" }, // honey
    { below: 780, light: "#d5b18b", dark: "#986f4d" }, // oxide
    { below: 1280, light: "#beb8a7", dark: "#716d60" }, // carbon
    { below: 1620, light: "#b8c5bc", dark: "#718f89" }, // petrol
    { below: Infinity, light: "#d0c6ae", dark: "#897d61" }, // ivory
  ];
  const UNPLACED_LEFT = 1000;
  const CAP_METAL = [210, 199, 171];
  const CAP_STEPS = 540;

  const canvasAngle = (panel) => panel - Math.PI / 2;
  const sweepAngle = (value) => ((-135 + 2.7 * (Number(value) || 0)) * Math.PI) / 180;

  function zoneOf(canvas) {
    const element = canvas.closest(".control") || canvas.parentElement;
    const left = element ? parseFloat(element.style.left) : NaN;
    const x = left ? left : UNPLACED_LEFT;
    return ZONES.find((zone) => x < zone.below);
  }

  function designKnob(canvas, value) {
    const zone = zoneOf(canvas);
    const r = sweepAngle(value);
    const ctx = canvas.getContext("2d", ON_SCREEN);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    const scale = canvas.width / 256;
    ctx.setTransform(scale, 0, 0, scale, 0, 0);

    const disc = (x, y, radius, fill) => {
      ctx.beginPath();
      ctx.arc(x, y, radius, 0, Math.PI * 2);
      ctx.fillStyle = fill;
      ctx.fill();
    };

    // Rim.
    ctx.save();
    ctx.shadowColor = "rgba(0,0,0,.6)";
    ctx.shadowBlur = 9;
    ctx.shadowOffsetY = 9;
    disc(128, 128, 111, "#0c0b0a");
    ctx.restore();
    const rim = ctx.createLinearGradient(40, 40, 216, 216);
    rim.addColorStop(0, zone.light);
    rim.addColorStop(0.5, "#14120f");
    rim.addColorStop(1, zone.dark);
    disc(128, 128, 111, rim);

    // Fluted body: the flutes turn, their highlights stay with the light.
    ctx.beginPath();
    for (let i = 0; i <= 256; i++) {
      const a = (Math.PI * 2 * i) / 256;
      const radius = 100 + 3.8 * Math.cos(32 * (a - r));
      const x = 128 + radius * Math.sin(a);
      const y = 125 - radius * Math.cos(a);
      if (i === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.closePath();
    const body = ctx.createLinearGradient(50, 45, 206, 205);
    body.addColorStop(0, "#37332c");
    body.addColorStop(1, "#070605");
    ctx.fillStyle = body;
    ctx.fill();
    ctx.lineWidth = 2;
    ctx.lineCap = "round";
    for (let k = 0; k < 32; k++) {
      const a = (k * 11.25 * Math.PI) / 180 + r;
      ctx.beginPath();
      ctx.moveTo(128 + 89 * Math.sin(a), 125 - 89 * Math.cos(a));
      ctx.lineTo(128 + 102 * Math.sin(a), 125 - 102 * Math.cos(a));
      ctx.strokeStyle = `rgba(255,246,226,${(0.07 + 0.1 * Math.max(0, Math.cos(a + 2.2))).toFixed(3)})`;
      ctx.stroke();
    }

    disc(128, 121, 86, "#0d0c0a");
    disc(128, 121, 63, "#000");

    // Turned metal cap: its sheen goes round with the angle, the fine turning marks with the knob.
    const cap = ctx.createConicGradient(canvasAngle(0), 128, 121);
    for (let i = 0; i <= CAP_STEPS; i++) {
      const a = (Math.PI * 2 * i) / CAP_STEPS;
      const k = 0.56 + 0.25 * Math.cos(2 * (a + 0.7)) + 0.1 * Math.cos(a + 2) + 0.018 * Math.sin(153 * (a - r));
      cap.addColorStop(i / CAP_STEPS, `rgb(${CAP_METAL.map((c) => Math.min(255, Math.max(0, Math.round(c * k)))).join(",")})`);
    }
    disc(128, 121, 60, cap);
    ctx.beginPath();
    ctx.arc(128, 121, 59, 0.95 * Math.PI, 1.95 * Math.PI);
    ctx.strokeStyle = zone.light;
    ctx.lineWidth = 2;
    ctx.stroke();

    // Pointer.
    ctx.save();
    ctx.translate(128, 121);
    ctx.rotate(r);
    ctx.fillStyle = "#000";
    ctx.fillRect(-5, -83, 10, 26);
    ctx.fillStyle = "#eee2ba";
    ctx.fillRect(-2.5, -81, 5, 22);
    ctx.restore();
  }

  art.knob = function knob(canvas, value, metal) {
    const instrument = document.getElementById("instrument");
    if (instrument && instrument.dataset.design === "3") designKnob(canvas, value);
    else plainKnob(canvas, value, metal);
  };
})();
