#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A left-button mouse event on a component, for driving its handlers without a pointer.
inline juce::MouseEvent leftButtonEventOn (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

// Press and release inside the component: a click, delivered at once. Buttons take presses only
// while they are shown.
inline void click (juce::Component& component)
{
    component.setVisible (true);
    const auto event = leftButtonEventOn (component, component.getLocalBounds().getCentre().toFloat());
    component.mouseDown (event);
    component.mouseUp (event);
}
