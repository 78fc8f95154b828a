// The filmstrip knob: a pre-rendered body turned frame by frame, under a fixed light and over a
// fixed shadow. Draws only when its frame or lighting changes, at most once per animation frame.
(function () {
  "use strict";

  // Without a graphics processor the compositor copies every canvas at every frame, changed or not;
  // a desynchronized canvas it takes as it stands, and these change only now and then.
  const ON_SCREEN = { desynchronized: true };

  const FOLDER = "assets/knob-studies/heritage-v2/";
  const QUERY = "?v=3";
  const LAYERS = ["body-filmstrip.png", "fixed-light.png", "fixed-shadow.png"];
  const START_VALUE = 50;

  // Decoded once, off the page's thread, and kept decoded: the filmstrip is large enough that a
  // browser would otherwise decode it again at every draw.
  function loadImage(file) {
    const image = new Image();
    image.src = FOLDER + file + QUERY;
    return image.decode().then(() => createImageBitmap(image)).catch(() => {
      throw new Error("Cannot load Heritage " + file);
    });
  }

  function loadManifest() {
    const failed = () => {
      throw new Error("Cannot load Heritage manifest");
    };
    return fetch(FOLDER + "manifest.json" + QUERY).then((response) => (response.ok ? response.json() : failed()), failed).catch(failed);
  }

  // Loaded once, shared by every knob on the page.
  let layers = null;
  const ready = Promise.all([loadManifest(), ...LAYERS.map(loadImage)]).then(([manifest, body, light, shadow]) => {
    layers = { manifest, body, light, shadow };
    return manifest;
  });
  ready.catch(() => {}); // each instance reports the failure on its own target

  const instances = new WeakMap();

  function valueOf(instance) {
    const raw = instance.valueElement ? Number(instance.valueElement.getAttribute("aria-valuenow")) : instance.ownValue;
    return Number.isFinite(raw) ? Math.min(100, Math.max(0, raw)) : START_VALUE;
  }

  function draw(instance) {
    const { manifest, body, light, shadow } = layers;
    const size = manifest.frameSize;
    const frame = Math.round((valueOf(instance) / 100) * (manifest.frames - 1));
    if (frame === instance.drawnFrame && instance.lighting === instance.drawnLighting) return;

    const bodyContext = instance.body.getContext("2d");
    bodyContext.clearRect(0, 0, size, size);
    bodyContext.drawImage(body, (frame % manifest.columns) * size, Math.floor(frame / manifest.columns) * size, size, size, 0, 0, size, size);
    if (instance.lighting) {
      // The light lands only where the body is.
      bodyContext.globalCompositeOperation = "source-atop";
      bodyContext.drawImage(light, 0, 0);
      bodyContext.globalCompositeOperation = "source-over";
    }

    const context = instance.canvas.getContext("2d", ON_SCREEN);
    context.clearRect(0, 0, size, size);
    if (instance.lighting) context.drawImage(shadow, 0, 0);
    context.drawImage(instance.body, 0, 0);

    instance.drawnFrame = frame;
    instance.drawnLighting = instance.lighting;
  }

  // A knob inside something not displayed (a closed panel) is drawn once it shows.
  const shownWatch = new ResizeObserver((entries) => {
    for (const { target } of entries) {
      if (!target.getClientRects().length) continue;
      shownWatch.unobserve(target);
      const instance = instances.get(target);
      if (instance) requestDraw(instance);
    }
  });

  function requestDraw(instance) {
    if (instance.disposed || !instance.ready || instance.frameRequest) return;
    instance.frameRequest = requestAnimationFrame(() => {
      instance.frameRequest = 0;
      if (instance.disposed) return;
      if (instance.target.getClientRects().length) draw(instance);
      else shownWatch.observe(instance.target);
    });
  }

  function mount(target, valueElement) {
    if (!target) return undefined;
    const existing = instances.get(target);
    if (existing) return existing;

    const canvas = document.createElement("canvas");
    canvas.className = "heritage-canvas";
    canvas.setAttribute("aria-hidden", "true");
    target.appendChild(canvas);
    const instance = {
      target,
      valueElement: valueElement || null,
      ownValue: START_VALUE,
      lighting: true,
      canvas,
      body: document.createElement("canvas"),
      drawnFrame: -1,
      drawnLighting: null,
      frameRequest: 0,
      ready: false,
      disposed: false,
      observer: null,
    };
    instances.set(target, instance);

    if (instance.valueElement) {
      instance.observer = new MutationObserver(() => requestDraw(instance));
      instance.observer.observe(instance.valueElement, { attributes: true, attributeFilter: ["aria-valuenow"] });
    }
    ready.then(
      (manifest) => {
        if (instance.disposed) return;
        canvas.width = canvas.height = instance.body.width = instance.body.height = manifest.frameSize;
        instance.ready = true;
        target.classList.add("heritage-knob");
        requestDraw(instance);
      },
      (error) => {
        if (instance.disposed) return;
        target.setAttribute("data-heritage-error", error.message);
        canvas.remove();
      }
    );
    return instance;
  }

  function unmount(target) {
    const instance = target && instances.get(target);
    if (!instance) return;
    instance.disposed = true;
    if (instance.frameRequest) cancelAnimationFrame(instance.frameRequest);
    instance.frameRequest = 0;
    if (instance.observer) instance.observer.disconnect();
    shownWatch.unobserve(target);
    target.classList.remove("heritage-knob");
    instance.canvas.remove();
    instances.delete(target);
  }

  function setValue(target, value) {
    const instance = target && instances.get(target);
    if (!instance) return;
    instance.ownValue = Number(value);
    requestDraw(instance);
  }

  function setLighting(target, on) {
    const instance = target && instances.get(target);
    if (!instance) return;
    instance.lighting = Boolean(on);
    requestDraw(instance);
  }

  window.HeritageKnob = { ready, mount, unmount, setValue, setLighting };
})();
