// The Huffman trees of Smacker videos: 8-bit trees that code the bytes of 16-bit values, and the
// 16-bit trees of the picture whose escape leaves stand for the three values decoded last.
#include "frontend/smackerVideo.h"

namespace {

constexpr int smallTreeDepthLimit = 32;
constexpr int bigTreeDepthLimit = 64;
// A tree of all 256 byte values has 511 nodes and one of all 65 536 values 131 071: a tree whose
// bits describe far more is damaged, and its further nodes stay leaves, so that it cannot take the
// memory that its bits would ask for.
constexpr size_t smallTreeNodeLimit = size_t(1) << 12;
constexpr size_t bigTreeNodeLimit = size_t(1) << 19;

int32_t buildSmallTreeNode(SmallTree& tree, SmackerBitReader& bits, int depth) {
    const int32_t index = int32_t(tree.nodes.size());
    tree.nodes.emplace_back();
    if (depth > smallTreeDepthLimit || bits.passedEnd() || tree.nodes.size() >= smallTreeNodeLimit)
        return index;
    if (bits.readBit()) {
        const int32_t child0 = buildSmallTreeNode(tree, bits, depth + 1);
        tree.nodes[size_t(index)].child0 = child0;
        const int32_t child1 = buildSmallTreeNode(tree, bits, depth + 1);
        tree.nodes[size_t(index)].child1 = child1;
    } else {
        tree.nodes[size_t(index)].value = int32_t(bits.readBits(8));
    }
    return index;
}

struct BigTreeBuild {
    BigTree& tree;
    SmackerBitReader& bits;
    const SmallTree& low;
    const SmallTree& high;
    const int32_t* escapes;
};

int32_t buildBigTreeNode(BigTreeBuild& b, int depth) {
    const int32_t index = int32_t(b.tree.nodes.size());
    b.tree.nodes.emplace_back();
    if (depth > bigTreeDepthLimit || b.bits.passedEnd() || b.tree.nodes.size() >= bigTreeNodeLimit)
        return index;
    if (b.bits.readBit()) {
        const int32_t child0 = buildBigTreeNode(b, depth + 1);
        b.tree.nodes[size_t(index)].child0 = child0;
        const int32_t child1 = buildBigTreeNode(b, depth + 1);
        b.tree.nodes[size_t(index)].child1 = child1;
    } else {
        const int lowByte = b.low.decode(b.bits);
        const int value = lowByte | b.high.decode(b.bits) << 8;
        BigTree::Node& leaf = b.tree.nodes[size_t(index)];
        leaf.value = value;
        for (int k = 0; k < 3; ++k)
            if (value == b.escapes[k]) {
                leaf.escapeIndex = k;
                break;
            }
    }
    return index;
}

} // namespace

void SmallTree::read(SmackerBitReader& bits) {
    nodes.clear();
    if (!bits.readBit())
        return;
    buildSmallTreeNode(*this, bits, 0);
    bits.readBit();
}

int SmallTree::decode(SmackerBitReader& bits) const {
    if (nodes.empty())
        return 0;
    size_t index = 0;
    while (nodes[index].child0 != -1)
        index = size_t(bits.readBit() ? nodes[index].child1 : nodes[index].child0);
    return nodes[index].value;
}

void BigTree::read(SmackerBitReader& bits) {
    nodes.clear();
    resetLast();
    if (!bits.readBit())
        return;
    SmallTree low, high;
    low.read(bits);
    high.read(bits);
    int32_t escapes[3];
    for (int32_t& escape : escapes)
        escape = int32_t(bits.readBits(16));
    BigTreeBuild build{*this, bits, low, high, escapes};
    buildBigTreeNode(build, 0);
    bits.readBit();
}

int BigTree::decode(SmackerBitReader& bits) {
    if (nodes.empty())
        return 0;
    size_t index = 0;
    while (nodes[index].child0 != -1)
        index = size_t(bits.readBit() ? nodes[index].child1 : nodes[index].child0);
    const Node& leaf = nodes[index];
    const int value = leaf.escapeIndex >= 0 ? last[leaf.escapeIndex] : leaf.value;
    if (value != last[0]) {
        last[2] = last[1];
        last[1] = last[0];
        last[0] = value;
    }
    return value;
}
