// Design 3's knobs wear the filmstrip knob, each following its own published value.
(function () {
  "use strict";

  if (document.getElementById("instrument").dataset.design !== "3") return;
  document.querySelectorAll(".control.knob").forEach((knob) => window.HeritageKnob.mount(knob, knob));
  window.MariveltView.holdCover(window.HeritageKnob.ready);
})();
