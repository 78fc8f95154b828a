// Design 3's generated art: the eight effect-name decals, cropped from one sheet, and the Glide
// switch's image.
(function () {
  "use strict";

  if (document.getElementById("instrument").dataset.design !== "3") return;

  const SVG = "http://www.w3.org/2000/svg";
  const SHEET = { href: "assets/atelier-logos/generated-sheet.png", width: 1024, height: 1536 };
  const DECALS = {
    DRIVE: [25, 209, 480, 188],
    LOFI: [535, 211, 463, 188],
    CHOP: [23, 515, 480, 186],
    GRAIN: [537, 510, 465, 197],
    VIBE: [25, 796, 478, 219],
    SCAN: [537, 850, 464, 129],
    DELAY: [25, 1176, 477, 191],
    SPACE: [514, 1151, 493, 216],
  };

  const svgElement = (tag, attrs) => {
    const node = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
    return node;
  };

  // The sheet shown through a view box and a clip: no copy, no resampling.
  function decal(name, [x, y, w, h]) {
    const id = "crop-" + name;
    const svg = svgElement("svg", { viewBox: `${x} ${y} ${w} ${h}`, "aria-hidden": "true" });
    const clip = svgElement("clipPath", { id });
    clip.appendChild(svgElement("rect", { x, y, width: w, height: h }));
    svg.appendChild(clip);
    const image = svgElement("image", { href: SHEET.href, x: 0, y: 0, width: SHEET.width, height: SHEET.height, "clip-path": `url(#${id})` });
    // A sheet that cannot be loaded leaves the plaque blank.
    image.addEventListener("error", () => image.remove(), { once: true });
    svg.appendChild(image);
    return svg;
  }

  for (const plaque of document.querySelectorAll(".atelier-label.effect-wordmark")) {
    const name = plaque.getAttribute("aria-label");
    if (DECALS[name]) plaque.replaceChildren(decal(name, DECALS[name]));
  }

  const GLIDE_ART = ["assets/hardware/switch-off.png", "assets/hardware/switch-on.png"];
  window.MariveltView.holdCover(Promise.allSettled([SHEET.href, ...GLIDE_ART].map((src) => Object.assign(new Image(), { src }).decode())));

  const glide = document.querySelector('.control[data-control="Glide"]');
  if (glide) {
    glide.classList.add("ferrowen-glide");
    const art = document.createElement("span");
    art.className = "ferrowen-glide-art";
    art.setAttribute("aria-hidden", "true");
    glide.appendChild(art);
  }
})();
