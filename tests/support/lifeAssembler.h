// Writes LIFE scripts for tests: canonical opcodes turned into a game's raw numbering, labels whose
// jump offsets are patched at the end, target prefixes and expression helpers; and LISTLIFE archives.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LifeAssembler {
public:
    explicit LifeAssembler(int game) : game(game) {}

    // The raw opcode of a canonical one in this game (-1 when the game lacks it).
    int rawOpcode(int canonical) const;

    // An instruction: the opcode word, with a target prefix when a target object is given.
    LifeAssembler& op(int canonical);
    LifeAssembler& opOn(int targetObject, int canonical);
    // A raw opcode word as it stands (also for numbers no game has).
    LifeAssembler& rawOp(int raw);
    LifeAssembler& word(int value);

    // Expressions: a literal, a variable, a test (own operand words given), a test on an object.
    LifeAssembler& lit(int value);
    LifeAssembler& var(int index);
    LifeAssembler& test(int type, const std::vector<int>& operandWords = {});
    LifeAssembler& testOn(int object, int type, const std::vector<int>& operandWords = {});

    // A jump-offset word to a label (patched when the words are taken), and a label here.
    LifeAssembler& jump(const std::string& label);
    LifeAssembler& label(const std::string& name);

    // Common shapes.
    LifeAssembler& end() { return op(12); }
    LifeAssembler& gotoLabel(const std::string& name) { return op(10).jump(name); }
    LifeAssembler& setVar(int index, int value) { return op(19).word(index).lit(value); }

    int size() const { return int(code.size()); }
    std::vector<int16_t> words() const;
    std::vector<uint8_t> bytes() const;

private:
    int game;
    std::vector<int16_t> code;
    std::map<std::string, int> labels;
    std::vector<std::pair<int, std::string>> fixups; // offset word position, label
};

// LISTLIFE.PAK with the scripts as entries 0, 1, 2...
bool writeLifeArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& scripts);
