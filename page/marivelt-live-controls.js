// Canvas drawings of the face's controls: knobs, wheels, switches and effect select buttons.
// The body of a control turns with its value; its housing, shadows and highlights stay in the
// panel's fixed light. Pre-rendered atlases, when present, stand in for the drawings.
(function () {
  "use strict";

  // Without a graphics processor the compositor copies every canvas at every frame, changed or not;
  // a desynchronized canvas it takes as it stands, and these change only now and then.
  const ON_SCREEN = { desynchronized: true };

  const SWEEP_START_DEGREES = -135;
  const SWEEP_DEGREES_PER_UNIT = 2.7;
  const METALS = {
    brass: [195, 151, 91],
    silver: [192, 188, 173],
    graphite: [98, 105, 107],
    rubber: [47, 49, 44],
  };
  const ATLAS_FOLDER = "assets/marivelt-controls/";
  const ATLAS_FRAMES = 101;
  const ATLAS_COLUMNS = 11;
  const ATLAS_CELLS = {
    knob: [256, 256],
    wheel: [128, 384],
    "wheel-sculpted": [128, 384],
  };

  const atlases = new Map();

  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  // Angles on the panel run clockwise from straight up; the canvas counts from the right.
  const canvasAngle = (panel) => panel - Math.PI / 2;
  const sweepAngle = (value) => ((SWEEP_START_DEGREES + SWEEP_DEGREES_PER_UNIT * (Number(value) || 0)) * Math.PI) / 180;
  const rgb = (c, k) => `rgb(${c.map((v) => clamp(Math.round(v * k), 0, 255)).join(",")})`;

  function frameContext(canvas, frameWidth) {
    const ctx = canvas.getContext("2d", ON_SCREEN);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    const scale = canvas.width / frameWidth;
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    return ctx;
  }

  function disc(ctx, x, y, radius, fill) {
    ctx.beginPath();
    ctx.arc(x, y, radius, 0, Math.PI * 2);
    ctx.fillStyle = fill;
    ctx.fill();
  }

  function roundedRect(ctx, x, y, w, h, r) {
    ctx.beginPath();
    ctx.roundRect(x, y, w, h, r);
  }

  function linear(ctx, x0, y0, x1, y1, stops) {
    const gradient = ctx.createLinearGradient(x0, y0, x1, y1);
    stops.forEach(([at, colour]) => gradient.addColorStop(at, colour));
    return gradient;
  }

  // Fills the cap with thin wedges, each coloured by its angle on the panel.
  function wedges(ctx, cx, cy, radius, count, colourAt) {
    const step = (Math.PI * 2) / count;
    for (let i = 0; i < count; i++) {
      const a = i * step;
      ctx.beginPath();
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, radius, canvasAngle(a - step * 0.6), canvasAngle(a + step * 0.6));
      ctx.closePath();
      ctx.fillStyle = colourAt(a);
      ctx.fill();
    }
  }

  function drawFromAtlas(canvas, name, cell, value) {
    const image = atlases.get(name);
    if (!image) return false;
    const frame = clamp(Math.round(Number(value) || 0), 0, ATLAS_FRAMES - 1);
    const [w, h] = cell;
    const ctx = canvas.getContext("2d", ON_SCREEN);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(image, (frame % ATLAS_COLUMNS) * w, Math.floor(frame / ATLAS_COLUMNS) * h, w, h, 0, 0, canvas.width, canvas.height);
    return true;
  }

  function knob(canvas, value, metal) {
    metal = metal || "silver";
    if (drawFromAtlas(canvas, "knob-" + metal, ATLAS_CELLS.knob, value)) return;
    const base = METALS[metal] || METALS.silver;
    const rubber = metal === "rubber";
    const r = sweepAngle(value);
    const ctx = frameContext(canvas, 256);

    // Fixed housing.
    ctx.save();
    ctx.shadowColor = "rgba(0,0,0,.62)";
    ctx.shadowBlur = 10;
    ctx.shadowOffsetY = 7;
    disc(ctx, 128, 128, 119, "#0b0b0a");
    ctx.restore();
    disc(ctx, 128, 128, 118, linear(ctx, 40, 40, 216, 216, [[0, "#d9d4c4"], [0.45, "#77736a"], [1, "#1a1916"]]));

    // Knurl: the teeth turn with the value and brighten as they pass through the light.
    for (let k = 0; k < 64; k++) {
      const a = (Math.PI * 2 * k) / 64 + r;
      const level = 0.47 + 0.31 * Math.cos(a + 2.2);
      ctx.save();
      ctx.translate(128, 128);
      ctx.rotate(a);
      roundedRect(ctx, -1.5, -117.5, 5, 19, 2);
      ctx.fillStyle = "rgba(0,0,0,.55)";
      ctx.fill();
      roundedRect(ctx, -2.5, -117.5, 5, 19, 2);
      ctx.fillStyle = rgb([88, 89, 79], level);
      ctx.fill();
      ctx.restore();
    }

    disc(ctx, 128, 123, 100, linear(ctx, 60, 55, 196, 191, [[0, "#3a3833"], [1, "#090908"]]));

    // Cap: fixed specular lobes, and machining marks that turn with the body.
    const capRadius = rubber ? 89 : 86;
    wedges(ctx, 128, 123, capRadius, 720, (a) => {
      const k = 0.69 + 0.39 * Math.cos(2 * (a + 0.67)) + 0.16 * Math.cos(a + 2.2) +
        0.035 * Math.sin(170 * (a - r)) + 0.017 * Math.cos(297 * (a - r));
      return rgb(base, k);
    });

    const sheen = ctx.createRadialGradient(98, 88, 4, 128, 123, capRadius);
    sheen.addColorStop(0, "rgba(255,255,255,.22)");
    sheen.addColorStop(0.55, "rgba(255,255,255,0)");
    sheen.addColorStop(1, "rgba(0,0,0,.34)");
    disc(ctx, 128, 123, capRadius, sheen);
    ctx.beginPath();
    ctx.arc(128, 123, capRadius - 1, 0.95 * Math.PI, 1.92 * Math.PI);
    ctx.strokeStyle = rgb(base, 1.21);
    ctx.lineWidth = 2;
    ctx.stroke();

    // Pointer.
    ctx.save();
    ctx.translate(128, 123);
    ctx.rotate(r);
    ctx.fillStyle = "#12110f";
    ctx.fillRect(-4, -(capRadius - 9), 8, 27);
    ctx.fillStyle = rubber ? "#f2e1b8" : "#fff5d9";
    ctx.fillRect(-2, -(capRadius - 10), 4, 25);
    ctx.restore();
  }

  function wheel(canvas, value, accent) {
    if (drawFromAtlas(canvas, "wheel", ATLAS_CELLS.wheel, value)) return;
    const w = canvas.width;
    const h = canvas.height;
    const rot = -((Number(value) || 0) / 100 - 0.5) * 2.1;
    const ctx = frameContext(canvas, w);

    roundedRect(ctx, 0, 0, w, h, 0.14 * w);
    ctx.fillStyle = "#0b0b0a";
    ctx.fill();

    ctx.save();
    roundedRect(ctx, 0.11 * w, 0.025 * h, 0.78 * w, 0.95 * h, 0.1 * w);
    ctx.clip();
    for (let y = 0; y < h; y++) {
      const a = Math.asin(clamp((y - h / 2) / (0.53 * h), -1, 1));
      const level = 23 + 28 * Math.cos(a) + 18 * Math.pow(Math.max(0, Math.sin(55 * (a + rot))), 4);
      const grey = `rgb(${Math.round(level)},${Math.round(level)},${Math.round(level * 0.94)})`;
      ctx.fillStyle = linear(ctx, 0, 0, w, 0, [[0, "#050505"], [0.18, grey], [0.4, grey], [1, "#050505"]]);
      ctx.fillRect(0, y, w, 1);
    }
    ctx.restore();

    ctx.fillStyle = accent || "#ffd698";
    ctx.fillRect(0.22 * w, h / 2 + Math.sin(rot) * 0.46 * h, 0.48 * w, 3 * Math.cos(rot) + 1);

    roundedRect(ctx, 0.5, 0.5, w - 1, h - 1, 0.12 * w);
    ctx.strokeStyle = "rgba(255,248,230,.16)";
    ctx.lineWidth = 1;
    ctx.stroke();
  }

  // The sculpted wheel: a ribbed rubber cylinder seen from a camera tilted down, lit in world units.
  const SCULPTED = {
    frame: [57, 149],
    radius: 69.5,
    axisDepth: -35,
    mountDepth: -3.8,
    ribs: 64,
    ribDepth: 0.38,
    halfWidth: 13.5,
    opening: { halfWidth: 18, halfHeight: 65, depth: -5 },
    rim: { halfWidth: 23, halfHeight: 72, depth: -3 },
    view: { width: 58, height: 157, centre: -0.84 },
    tilt: (16.26 * Math.PI) / 180,
    key: [-0.1169, 0.9739],
    fill: [0.3549, 0.6084],
    half: [-0.2001, 0.9748],
  };
  const screenHeight = (y, depth) => 0.96 * y + 0.28 * depth;

  function wheelSculpted(canvas, value) {
    if (drawFromAtlas(canvas, "wheel-sculpted", ATLAS_CELLS["wheel-sculpted"], value)) return;
    const S = SCULPTED;
    const [fw, fh] = S.frame;
    const ctx = frameContext(canvas, fw);
    const sy = canvas.height / canvas.width / (fh / fw); // vertical stretch when the canvas is not 57:149
    ctx.scale(1, sy);
    // Frame coordinates of a screen point.
    const fx = (x) => ((x + S.view.width / 2) * fw) / S.view.width;
    const fy = (height) => ((S.view.height / 2 - (height - S.view.centre)) * fh) / S.view.height;
    const rot = -((Number(value) || 0) / 100 - 0.5) * 2;
    const maxAngle = Math.acos((S.mountDepth - S.axisDepth) / S.radius);

    // Housing: cast rim, then the recess.
    const rimTop = fy(screenHeight(S.rim.halfHeight, S.rim.depth));
    const rimBottom = fy(screenHeight(-S.rim.halfHeight, S.rim.depth));
    roundedRect(ctx, fx(-S.rim.halfWidth), rimTop, fx(S.rim.halfWidth) - fx(-S.rim.halfWidth), rimBottom - rimTop, 5);
    ctx.fillStyle = linear(ctx, 0, rimTop, fw, rimBottom, [[0, "#34322d"], [0.5, "#151412"], [1, "#060605"]]);
    ctx.fill();
    ctx.strokeStyle = "rgba(255,244,220,.13)";
    ctx.lineWidth = 0.6;
    ctx.stroke();
    const openTop = fy(screenHeight(S.opening.halfHeight, S.opening.depth));
    const openBottom = fy(screenHeight(-S.opening.halfHeight, S.opening.depth));
    const openLeft = fx(-S.opening.halfWidth);
    const openWidth = fx(S.opening.halfWidth) - openLeft;
    ctx.fillStyle = linear(ctx, 0, openTop, 0, openBottom, [[0, "#000"], [0.16, "#0b0b0a"], [0.84, "#0b0b0a"], [1, "#000"]]);
    ctx.fillRect(openLeft, openTop, openWidth, openBottom - openTop);

    // Ribbed surface, one canvas row at a time.
    const surfaceLeft = fx(-S.halfWidth);
    const surfaceWidth = fx(S.halfWidth) - surfaceLeft;
    const offset = S.axisDepth * 0.28;
    const top = fy(S.radius * Math.sin(maxAngle + S.tilt) + offset);
    const bottom = fy(S.radius * Math.sin(-maxAngle + S.tilt) + offset);
    const rowsPerFrameUnit = canvas.height / fh;
    for (let row = Math.floor(top * rowsPerFrameUnit); row < Math.ceil(bottom * rowsPerFrameUnit); row++) {
      const centre = (row + 0.5) / rowsPerFrameUnit;
      const height = S.view.height / 2 + S.view.centre - (centre * S.view.height) / fh;
      const s = (height - offset) / S.radius;
      if (s < -1 || s > 1) continue;
      const a = Math.asin(s) - S.tilt;
      if (Math.abs(a) > maxAngle) continue;
      const ph = S.ribs * (a + rot);
      const c = 0.5 + 0.5 * Math.cos(ph);
      const slope = S.ribDepth * 4 * c * c * c * (-0.5 * Math.sin(ph)) * S.ribs;
      const n = a + Math.atan2(-slope, S.radius);
      const ny = Math.sin(n);
      const nz = Math.cos(n);
      const lambert = Math.max(0, ny * S.key[0] + nz * S.key[1]);
      const fill = Math.max(0, ny * S.fill[0] + nz * S.fill[1]);
      const specular = 0.3 * Math.pow(Math.max(0, ny * S.half[0] + nz * S.half[1]), 34);
      const I = 0.075 * (0.22 + 0.86 * lambert + 0.34 * fill);
      const channel = (k, m) => Math.round(255 * Math.min(1, I * k + specular * m));
      ctx.fillStyle = `rgb(${channel(1, 1)},${channel(0.98, 0.99)},${channel(0.94, 0.94)})`;
      ctx.fillRect(surfaceLeft, row / rowsPerFrameUnit, surfaceWidth, 1 / rowsPerFrameUnit);
    }

    // Crowning: the surface falls away towards both sides.
    ctx.fillStyle = linear(ctx, surfaceLeft, 0, surfaceLeft + surfaceWidth, 0,
      [[0, "#000000"], [0.09, "#0000005e"], [0.3, "#00000000"], [0.7, "#00000000"], [0.91, "#0000005e"], [1, "#000000"]]);
    ctx.fillRect(surfaceLeft, top, surfaceWidth, bottom - top);

    // Index mark where the crown shows it.
    if (Math.abs(-rot) <= maxAngle) {
      const y = fy(S.radius * Math.sin(-rot + S.tilt) + offset);
      ctx.fillStyle = "rgba(201,194,163,.92)";
      ctx.fillRect(fx(-9), y - 0.7 / rowsPerFrameUnit, fx(9) - fx(-9), 1.4 / rowsPerFrameUnit);
    }
  }

  function switchArt(canvas, on, accent, select) {
    const w = canvas.width;
    const h = canvas.height;
    const ctx = frameContext(canvas, w);
    const lit = accent || "#ffd698";
    const ratio = w / h;
    if (!select && ratio >= 0.8 && ratio <= 1.2) {
      disc(ctx, w / 2, h / 2, 0.49 * w, linear(ctx, 0, 0, w, h, [[0, "#c9c4b4"], [0.5, "#5f5c54"], [1, "#1b1a17"]]));
      disc(ctx, w / 2, h / 2, 0.38 * w, linear(ctx, 0, 0, w, h, on ? [[0, "#3b3830"], [1, "#13120f"]] : [[0, "#302e28"], [1, "#0e0d0b"]]));
      ctx.save();
      if (on) {
        ctx.shadowColor = lit;
        ctx.shadowBlur = 18;
      }
      disc(ctx, w / 2, 0.44 * h, 0.12 * w, on ? lit : "#716d55");
      ctx.restore();
      return;
    }
    const short = Math.min(w, h);
    roundedRect(ctx, 0, 0, w, h, 0.12 * short);
    ctx.fillStyle = linear(ctx, 0, 0, w, h, [[0, "#bdb8a8"], [0.45, "#57544c"], [1, "#171614"]]);
    ctx.fill();
    roundedRect(ctx, 0.13 * w, 0.1 * h, 0.74 * w, 0.79 * h, 0.08 * short);
    ctx.fillStyle = linear(ctx, 0, 0.1 * h, 0, 0.89 * h, on ? [[0, "#2f2d27"], [1, "#121110"]] : [[0, "#1d1c18"], [1, "#2a2823"]]);
    ctx.fill();
    ctx.save();
    if (on) {
      ctx.shadowColor = lit;
      ctx.shadowBlur = 16;
    }
    ctx.fillStyle = on ? lit : "#7b7354";
    ctx.fillRect(0.26 * w, (on ? 0.21 : 0.64) * h, 0.48 * w, (select ? 0.22 : 0.07) * h);
    ctx.restore();
  }

  function loadAtlas(name) {
    return new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => {
        atlases.set(name, image);
        resolve(image);
      };
      image.onerror = () => reject(new Error("Cannot load " + name));
      image.src = ATLAS_FOLDER + name + ".png";
    });
  }

  // Settles once every atlas has loaded or failed, so that what follows draws with all that came;
  // fails with the first failure.
  function load(metal) {
    return Promise.allSettled(["knob-" + (metal || "silver"), "wheel", "wheel-sculpted"].map(loadAtlas)).then((results) => {
      const failed = results.find(({ status }) => status === "rejected");
      if (failed) throw failed.reason;
    });
  }

  window.MariveltArt = { knob, wheel, wheelSculpted, switchArt, load };
})();
