// Design 3's solid keybed: the 29 white and 20 black keys ray-marched in WebGL2 under the key
// buttons, which become transparent hit areas. It draws only while keys move, at most 20 frames
// after a change. Where WebGL2 cannot draw a frame in time, the style sheet's keys stay.
(function () {
  "use strict";

  const instrument = document.getElementById("instrument");
  if (instrument.dataset.design !== "3") return;

  const CANVAS_SIZE = [2048, 340];
  const KEY_SLOTS = 29;
  const EASING = 0.45;
  const SNAP = 0.01;
  const FRAMES_AFTER_CHANGE = 20;
  // Ray marching the whole keybed takes seconds a frame without a graphics processor, which would
  // stall the page at every key press: there the style sheet's keys serve instead. A browser may mask
  // the renderer's name, so a few rows are also drawn and timed, and a frame that would take longer
  // than the budget counts as software rendering too.
  const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software/i;
  const FRAME_BUDGET_MS = 50;
  const PROBE_ROWS = 17;
  // A view that draws without compositing flattens the keyboard box's projection, so the rendered
  // keys could not be set into the bay; the style sheet leans its drawn keys into it instead.
  const FLAT_VIEW = "not all and (-webkit-transform-3d)";

  const VERTEX_SHADER = `#version 300 es
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

  // World units: x across the keyboard, y from front (negative) to rear, z up.
  const FRAGMENT_SHADER = `#version 300 es
precision highp float;
uniform vec2 resolution;
uniform float whitePress[29];
uniform float blackPress[29];
out vec4 colour;

const vec3 VIEW_DIR = normalize(vec3(0.0, 0.45, -0.893));
const vec3 SCREEN_UP = normalize(vec3(0.0, 0.893, 0.45));
const vec2 VIEW_SIZE = vec2(702.0, 104.0);
const vec3 VIEW_CENTRE = vec3(0.0, 0.0, 8.0);
const float RAY_BACK = 420.0;
const vec3 KEY_LIGHT = normalize(vec3(-0.20, -0.12, 1.0));
const vec3 FILL_LIGHT = normalize(vec3(0.7, 0.35, 0.6));
const float PIVOT_Y = 52.0;
const vec3 SCENE_MIN = vec3(-352.5, -55.5, -13.5);
const vec3 SCENE_MAX = vec3(352.5, 56.0, 29.5);
const float SCENE_TOP = 29.5;
const float PRESS_ANGLE = 0.058;

float roundBox(vec3 p, vec3 halfSize, float radius) {
  vec3 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - radius;
}

// A pressed key turns about the x axis through its rear end, its front going down.
vec3 pressed(vec3 local, float amount) {
  float a = -PRESS_ANGLE * amount;
  vec2 yz = local.yz - vec2(PIVOT_Y, 0.0);
  yz = vec2(yz.x * cos(a) - yz.y * sin(a), yz.x * sin(a) + yz.y * cos(a));
  return vec3(local.x, yz + vec2(PIVOT_Y, 0.0));
}

float whiteKey(vec3 p, int n) {
  vec3 q = pressed(p - vec3(24.0 * float(n) - 336.0, 0.0, 2.0), whitePress[n]);
  float crown = 0.0028 * q.x * q.x * clamp(q.z / 10.0 + 0.5, 0.0, 1.0);
  return roundBox(q, vec3(11.68, 52.0, 10.0), 1.15) + crown;
}

bool hasBlackKey(int k) {
  int m = k % 7;
  return k >= 1 && k <= 28 && (m == 1 || m == 2 || m == 4 || m == 5 || m == 6);
}

float blackKey(vec3 p, int k) {
  vec3 q = pressed(p - vec3(24.0 * float(k) - 348.0, 20.0, 20.0), blackPress[k]);
  float halfWidth = 7.0 - 0.075 * clamp(q.z + 1.0, 0.0, 9.0);
  float crown = 0.012 * q.x * q.x * clamp(q.z / 8.0 + 0.5, 0.0, 1.0);
  return roundBox(q, vec3(halfWidth, 32.0, 8.0), 1.8) + crown;
}

// Scene distance; material 1 white keys, 2 black keys, 3 the keybed floor. Keys turn only about the
// x axis, so only the key under the point and its neighbour on the near side can be nearest.
vec2 scene(vec3 p) {
  vec2 best = vec2(roundBox(p - vec3(0.0, 0.0, -10.6), vec3(352.0, 55.0, 2.5), 0.5), 3.0);
  float across = (p.x + 336.0) / 24.0;
  int n = int(floor(across + 0.5));
  int side = across + 0.5 - float(n) < 0.5 ? n - 1 : n + 1;
  for (int j = 0; j < 2; j++) {
    int i = j == 0 ? n : side;
    if (i < 0 || i > 28) continue;
    float d = whiteKey(p, i);
    if (d < best.x) best = vec2(d, 1.0);
  }
  int k = int(floor((p.x + 348.0) / 24.0 + 0.5));
  if (hasBlackKey(k)) {
    float d = blackKey(p, k);
    if (d < best.x) best = vec2(d, 2.0);
  }
  return best;
}

vec3 normalAt(vec3 p) {
  const vec2 e = vec2(0.035, 0.0);
  return normalize(vec3(
    scene(p + e.xyy).x - scene(p - e.xyy).x,
    scene(p + e.yxy).x - scene(p - e.yxy).x,
    scene(p + e.yyx).x - scene(p - e.yyx).x));
}

float occlusion(vec3 p, vec3 n, float here) {
  float sum = 0.0;
  float weight = 1.0;
  for (int i = 1; i <= 4; i++) {
    float h = 1.1 * float(i);
    sum += weight * (h - scene(p + n * h).x);
    weight *= 0.55;
  }
  return clamp(1.0 - 0.17 * sum, 0.25, 1.0);
}

float softShadow(vec3 p) {
  float visibility = 1.0;
  float travelled = 0.16;
  for (int i = 0; i < 26; i++) {
    float d = scene(p + KEY_LIGHT * travelled).x;
    if (d < 0.025) return 0.0;
    visibility = min(visibility, 3.5 * d / travelled);
    travelled += clamp(d, 0.25, 5.0);
    // Above the tallest key nothing can shade the point any more.
    if (travelled > 80.0 || p.z + KEY_LIGHT.z * travelled > SCENE_TOP) break;
  }
  return clamp(visibility, 0.0, 1.0);
}

void main() {
  vec2 screen = (gl_FragCoord.xy / resolution - 0.5) * VIEW_SIZE;
  vec3 right = vec3(1.0, 0.0, 0.0);
  vec3 origin = VIEW_CENTRE + right * screen.x + SCREEN_UP * screen.y - VIEW_DIR * RAY_BACK;

  // March from where the ray enters the scene's bounds; a ray that misses them hits nothing.
  vec3 inverse = 1.0 / VIEW_DIR;
  vec3 near = (SCENE_MIN - origin) * inverse;
  vec3 far = (SCENE_MAX - origin) * inverse;
  vec3 lower = min(near, far);
  vec3 upper = max(near, far);
  float enter = max(max(lower.y, lower.z), 0.0);
  float leave = min(upper.y, upper.z);
  if (abs(origin.x) > SCENE_MAX.x || enter > leave) {
    colour = vec4(0.0);
    return;
  }
  float t = enter;
  vec2 hit = vec2(1e9, 0.0);
  for (int i = 0; i < 110; i++) {
    hit = scene(origin + VIEW_DIR * t);
    if (hit.x < 0.022) break;
    t += max(0.82 * hit.x, 0.012);
    if (t > 560.0) break;
  }
  if (hit.x >= 0.022) {
    colour = vec4(0.0);
    return;
  }

  vec3 p = origin + VIEW_DIR * t;
  vec3 n = normalAt(p);
  float ao = occlusion(p, n, hit.x);
  float shadow = softShadow(p + n * 0.1);
  int material = int(hit.y + 0.5);

  vec3 base;
  float power;
  float strength;
  if (material == 1) {
    base = vec3(0.62, 0.599, 0.54);
    power = 65.0;
    strength = 0.25;
    base *= 0.84 + 0.16 * (1.0 - smoothstep(-40.0, 48.0, p.y));
    float front = 1.0 - smoothstep(-51.8, -50.7, p.y);
    base = mix(base, vec3(0.38, 0.357, 0.302), front * (1.0 - max(n.z, 0.0)));
  } else if (material == 2) {
    base = vec3(0.007, 0.008, 0.009);
    power = 85.0;
    strength = 0.32;
  } else {
    base = vec3(0.013, 0.014, 0.015);
    power = 40.0;
    strength = 0.04;
  }

  vec3 toViewer = -VIEW_DIR;
  float diffuse = max(0.0, dot(n, KEY_LIGHT));
  vec3 lit = base * (0.30 * ao + 0.92 * diffuse * shadow + 0.23 * ao * max(0.0, dot(n, FILL_LIGHT)));
  lit += vec3(1.0, 0.98, 0.93) * pow(max(0.0, dot(n, normalize(KEY_LIGHT + toViewer))), power) * strength * shadow;

  // A broad studio reflection slides over curved shoulders while the light stays put.
  vec3 r = reflect(VIEW_DIR, n);
  float strip = exp(-pow(5.0 * (r.x + 0.22), 2.0)) * exp(-pow(1.7 * (r.y + 0.28), 2.0));
  float fresnel = 0.035 + 0.25 * pow(1.0 - max(0.0, dot(n, toViewer)), 4.0);
  lit += vec3(0.88, 0.91, 0.95) * strip * fresnel * ao * (material == 3 ? 0.4 : 1.0);
  lit += vec3(0.68, 0.75, 0.82) * pow(max(0.0, dot(n, normalize(FILL_LIGHT + toViewer))), 0.65 * power) * strength * 0.24 * ao;

  colour = vec4(pow(lit, vec3(1.0 / 2.2)), 1.0);
}`;

  const keysBox = document.getElementById("keys");
  const keys = [...keysBox.querySelectorAll(".key")];
  const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)");

  const press = {
    white: { current: new Float32Array(KEY_SLOTS), target: new Float32Array(KEY_SLOTS) },
    black: { current: new Float32Array(KEY_SLOTS), target: new Float32Array(KEY_SLOTS) },
  };
  let frameRequest = 0;
  let framesSinceChange = 0;

  function compile(gl, type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader) || "shader did not compile");
    return shader;
  }

  function createRenderer(canvas) {
    if (window.matchMedia(FLAT_VIEW).matches) throw new Error("3D transforms are drawn flat here, so the keys could not be set into their bay");
    const gl = canvas.getContext("webgl2", { alpha: true, antialias: true, premultipliedAlpha: false, preserveDrawingBuffer: false });
    if (!gl) throw new Error("WebGL2 is not available");
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    if (SOFTWARE_RENDERER.test(renderer)) throw new Error("no graphics processor, only software rendering (" + renderer + ")");
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, VERTEX_SHADER));
    gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, FRAGMENT_SHADER));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program) || "shader program did not link");
    gl.useProgram(program);

    const quad = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, quad);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, "corner");
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);

    const resolution = gl.getUniformLocation(program, "resolution");
    const whitePress = gl.getUniformLocation(program, "whitePress");
    const blackPress = gl.getUniformLocation(program, "blackPress");
    const draw = () => {
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2f(resolution, canvas.width, canvas.height);
      gl.uniform1fv(whitePress, press.white.current);
      gl.uniform1fv(blackPress, press.black.current);
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.drawArrays(gl.TRIANGLES, 0, 6);
    };
    const frameMs = estimatedFrameMs(gl, canvas, draw);
    if (frameMs > FRAME_BUDGET_MS) throw new Error(`no graphics processor, only software rendering (a frame would take ${Math.round(frameMs)} ms)`);
    return draw;
  }

  // Draws strips of rows across the middle of the keys, each finished by reading a pixel back: the
  // first compiles, and the quicker of the next two is scaled to the whole frame. A busy machine only
  // lengthens a strip, and the wait for the read-back stays well inside the budget.
  function estimatedFrameMs(gl, canvas, draw) {
    const pixel = new Uint8Array(4);
    const middle = canvas.height >> 1;
    const strip = (rows) => {
      const start = performance.now();
      gl.scissor(0, middle, canvas.width, rows);
      draw();
      gl.readPixels(0, middle, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      return performance.now() - start;
    };
    gl.enable(gl.SCISSOR_TEST);
    strip(1);
    const quickest = Math.min(strip(PROBE_ROWS), strip(PROBE_ROWS));
    gl.disable(gl.SCISSOR_TEST);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return (quickest / PROBE_ROWS) * canvas.height;
  }

  // A white key's slot is its own index; a black key's, the number of white keys before it.
  function readTargets() {
    press.white.target.fill(0);
    press.black.target.fill(0);
    let whites = 0;
    for (const key of keys) {
      const down = key.getAttribute("aria-pressed") === "true" ? 1 : 0;
      if (key.classList.contains("black")) press.black.target[whites] = down;
      else press.white.target[whites++] = down;
    }
  }

  function ease() {
    let moving = false;
    for (const { current, target } of [press.white, press.black]) {
      for (let i = 0; i < KEY_SLOTS; i++) {
        const gap = target[i] - current[i];
        if (reducedMotion.matches || Math.abs(gap) < SNAP) current[i] = target[i];
        else {
          current[i] += gap * EASING;
          moving = true;
        }
      }
    }
    return moving;
  }

  let draw = null;
  function frame() {
    frameRequest = 0;
    const moving = ease();
    draw();
    framesSinceChange++;
    if (moving && framesSinceChange < FRAMES_AFTER_CHANGE) frameRequest = requestAnimationFrame(frame);
  }

  function change() {
    readTargets();
    framesSinceChange = 0;
    if (!frameRequest) frameRequest = requestAnimationFrame(frame);
  }

  const canvas = document.createElement("canvas");
  canvas.className = "atelier-solid-keybed";
  canvas.setAttribute("aria-hidden", "true");
  [canvas.width, canvas.height] = CANVAS_SIZE;
  keysBox.prepend(canvas);
  instrument.classList.add("solid-lower-section");
  try {
    draw = createRenderer(canvas);
  } catch (error) {
    instrument.classList.remove("solid-lower-section");
    canvas.remove();
    console.warn("Atelier 3D renderer:", error.message);
    return;
  }

  const watch = new MutationObserver(change);
  keys.forEach((key) => watch.observe(key, { attributes: true, attributeFilter: ["aria-pressed"] }));
  change();
  window.addEventListener("pagehide", () => {
    if (frameRequest) cancelAnimationFrame(frameRequest);
    frameRequest = 0;
    watch.disconnect();
  });
})();
