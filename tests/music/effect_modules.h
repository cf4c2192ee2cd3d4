// One small module per XM effect or replay rule, made with the fixture builder, for the
// per-effect tests (tests/music/test_effects.cpp) and the comparison with other players
// (bench/xmrender_vs_players.py through make_effect_xms). Each has a control: the same
// module with its effect taken out, which must sound clearly different.
#pragma once
#include <string>
#include <vector>
#include "tests/music/xm_builder.h"

struct EffectModule {
    std::string name;          // file stem: letters, digits and '_'; "_amiga" for the Amiga-table twin
    std::string what;          // the effect or rule, in a few words
    XmSongSpec spec;           // the module
    XmSongSpec control;        // the module with its effect stripped
};

// Instruments of every effect module (cell instrument numbers):
constexpr int ins_tone = 1;        // a looped sine, no envelope (steady level: volume effects)
constexpr int ins_pulse = 2;       // a looped sine whose level pulses every 2048 frames (pitch moves the pulses)
constexpr int ins_enveloped = 3;   // the sine with a sustained volume envelope and a fadeout
constexpr int ins_one_point = 4;   // the sine with a one-point volume envelope (value 40) and a fadeout
constexpr int ins_panned = 5;      // the pulse with a panning envelope from left to right
constexpr int ins_pluck = 6;       // a decaying sine without loop (a restart shows as a jump in level)

constexpr int note_c4 = 49;        // cell note of C-4 (8363 Hz in both tables)
constexpr int effect_speed = 6;    // ticks per row of every module
constexpr int effect_bpm = 125;    // 882 frames per tick at 44 100 Hz

// Every module, pitch effects in both frequency tables (linear first, then "_amiga").
[[nodiscard]] std::vector<EffectModule> effect_modules();
// The module named `name`; aborts when there is none.
[[nodiscard]] const EffectModule& effect_module(const std::string& name);
// The cells of the module with every effect and every volume-column command except set-volume removed.
[[nodiscard]] XmSongSpec strip_effects(XmSongSpec spec);
