#pragma once

#include <type_traits>

// What every effect unit and the tone stage offer: plain structures without virtual functions that
// allocate only in prepare. The setter's arguments differ from unit to unit.
template <typename Unit>
concept EffectUnit = ! std::is_polymorphic_v<Unit>
                     && requires (Unit& unit, double sampleRate, float* channel, int numSamples) {
                            unit.prepare (sampleRate);
                            unit.reset();
                            &Unit::setParameters;
                            unit.process (channel, channel, numSamples);
                        };
