#pragma once

#include <juce_core/juce_core.h>

// Two capitalised words of ASCII letters joined by one space, 7 to 18 characters in all.
inline bool isTwoCapitalisedWords (const juce::String& name)
{
    const int space = name.indexOfChar (' ');
    if (name.length() < 7 || name.length() > 18 || space < 1 || space == name.length() - 1)
        return false;

    for (int i = 0; i < name.length(); ++i)
    {
        const auto c = name[i];
        const bool startsWord = i == 0 || i == space + 1;

        if (i == space)
            continue;
        if (startsWord ? (c < 'A' || c > 'Z') : (c < 'a' || c > 'z'))
            return false;
    }

    return true;
}
