#pragma once

// The voice engine's parameters in engine units, filled once per block by the processor.
// The values here are those the engine holds until the first block.
struct EngineParams
{
    float oscAFreq = 0.0f; // semitones
    bool oscASaw = true;
    bool oscAPulse = false;
    float oscAPW = 0.5f; // 0.02 to 1
    bool oscASync = false;

    float oscBFreq = 0.0f; // semitones
    float oscBFine = 0.0f; // cents
    bool oscBSaw = false;
    bool oscBTri = false;
    bool oscBPulse = false;
    float oscBPW = 0.5f;
    bool oscBLo = false;
    bool oscBKbd = true;

    float mixA = 1.0f;
    float mixB = 0.0f;
    float mixNoise = 0.0f;

    float cutoff = 1.0f;
    float reso = 0.0f;
    float filtEnvAmt = 0.0f;
    int filtKbd = 2; // 0 off, 1 half, 2 full
    int filtRev = 1; // 0 "rev 1/2", 1 "rev 3"
    float velFilter = 0.0f;
    float velAmp = 0.0f;

    float fAtk = 0.0f, fDec = 0.0f, fSus = 1.0f, fRel = 0.0f;
    float aAtk = 0.0f, aDec = 0.0f, aSus = 1.0f, aRel = 0.0f;
    bool relOn = true;

    float pmFiltEnv = 0.0f;
    float pmOscB = 0.0f;
    bool pmToFreqA = false, pmToPWA = false, pmToFilter = false;

    bool wmFreqA = false, wmFreqB = false, wmPWA = false, wmPWB = false, wmFilter = false;

    bool sustain = false;
    float glideTime = 0.0f; // seconds, 0 to 2
    int glideMode = 0;      // 0 off, 1 on, 2 legato
    float detune = 0.0f;
    float drift = 0.3f;
    float masterTune = 0.0f; // cents
    float bendRange = 2.0f;  // semitones
};
