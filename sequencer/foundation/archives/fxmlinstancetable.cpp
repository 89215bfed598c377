/*
 * Notes which records lie inside which while a document is read, then connects references to
 * instances by id and weakens those that would keep a cycle alive. The reader brackets each record
 * with beginDefinition and endDefinition, and addReference credits a reference to the innermost
 * record still open. Once reading is done, resolve turns ownership and references into a graph,
 * and findComponents tells which nodes lie on common cycles. The table holds its own reference on
 * each instance and reference object until it is destroyed.
 */
#include "sequencer/foundation/archives/fxmlinstancetable.h"

#include "sequencer/foundation/archives/fxmlobject.h"

#include <algorithm>

FXmlInstanceTable::~FXmlInstanceTable() {
    for (const Reference& entry : references) entry.reference->release();
    // A definition that ended without an instance keeps null here.
    for (const Definition& entry : definitions)
        if (entry.instance) entry.instance->release();
}

int32 FXmlInstanceTable::beginDefinition() {
    auto number = int32(definitions.size());
    // The number is the index in definitions, so an owner always has a smaller number than what it
    // contains; resolve relies on this. A first record gets 0 and kDocument as owner, a record
    // opened inside it gets 1 and owner 0.
    definitions.push_back(Definition{open.empty() ? kDocument : open.back(), nullptr});
    open.push_back(number);
    return number;
}

void FXmlInstanceTable::endDefinition(int32 definition, FXmlInstance* instance) {
    // Definitions close innermost first; one closed out of turn closes those opened inside it.
    while (!open.empty()) {
        int32 last = open.back();
        // With 0, 1 and 2 open, ending 1 removes 2 and 1 and leaves 0 open.
        open.pop_back();
        if (last == definition) break;
    }
    if (definition < 0 || size_t(definition) >= definitions.size() || !instance) return;
    Definition& entry = definitions[size_t(definition)];
    // The first instance given for a definition stays.
    if (entry.instance) return;
    instance->addRef();
    entry.instance = instance;
    // Id 0 means no id, so such an instance cannot be referred to. emplace keeps the existing
    // entry, so the first of two instances with one id wins.
    if (instance->getId() != 0) byId.emplace(instance->getId(), definition);
}

void FXmlInstanceTable::addReference(FXmlReference* reference) {
    if (!reference) return;
    reference->addRef();
    references.push_back(Reference{open.empty() ? kDocument : open.back(), reference});
}

void FXmlInstanceTable::resolve() {
    // The edges of the graph: (from, to, the reference or -1 for ownership), from live instances.
    struct Edge {
        int32 from;
        int32 to;
        int32 reference;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i < definitions.size(); i++) {
        const Definition& entry = definitions[i];
        // An owner without instance was dropped with its attributes: it owns nothing.
        if (entry.instance && entry.owner != kDocument && definitions[size_t(entry.owner)].instance)
            edges.push_back(Edge{entry.owner, int32(i), -1});
    }
    for (size_t i = 0; i < references.size(); i++) {
        const Reference& entry = references[i];
        FXmlReference* reference = entry.reference;
        auto found = byId.find(reference->getId());
        // A reference to an id that was not read stays as it is.
        if (found == byId.end()) continue;
        FXmlInstance* target = definitions[size_t(found->second)].instance;
        // An instance set earlier is kept; if it is not the one found by id, the reference adds no
        // edge.
        if (!reference->getInstance()) reference->setInstance(target);
        // References of the document itself are held by nothing the graph knows.
        if (reference->getInstance() != target || entry.owner == kDocument ||
            !definitions[size_t(entry.owner)].instance)
            continue;
        edges.push_back(Edge{entry.owner, found->second, int32(i)});
    }
    if (edges.empty()) return;

    // Adjacency in one array: the edges of node n are targets[firstEdge[n] .. firstEdge[n + 1]).
    const size_t nodes = definitions.size();
    // Counts per node become start offsets by summing. Edges 0 to 1, 0 to 2 and 2 to 0 over three
    // nodes give firstEdge 0, 2, 2, 3 and targets 1, 2, 0.
    std::vector<int32> firstEdge(nodes + 1, 0);
    for (const Edge& edge : edges) firstEdge[size_t(edge.from) + 1]++;
    for (size_t n = 0; n < nodes; n++) firstEdge[n + 1] += firstEdge[n];
    std::vector<int32> targets(edges.size());
    // A write cursor for each node, so that firstEdge itself stays unchanged for the search.
    std::vector<int32> fill(firstEdge.begin(), firstEdge.end() - 1);
    for (const Edge& edge : edges) targets[size_t(fill[size_t(edge.from)]++)] = edge.to;

    std::vector<int32> component = findComponents(firstEdge, targets);
    for (const Edge& edge : edges) {
        // Ownership runs from smaller to larger numbers, so every cycle needs at least one
        // reference to an equal or smaller number. Weakening those inside a component breaks all
        // its cycles, while forward references stay strong. If 0 owns 1 and 1 refers to 0, the
        // edge from 1 to 0 is weakened.
        if (edge.reference < 0 || edge.to > edge.from) continue;
        if (component[size_t(edge.from)] != component[size_t(edge.to)]) continue;
        references[size_t(edge.reference)].reference->makeWeak();
    }
}

// Tarjan's algorithm with an explicit stack of (node, next edge) in place of recursion.
std::vector<int32> FXmlInstanceTable::findComponents(const std::vector<int32>& firstEdge,
                                                     const std::vector<int32>& targets) const {
    const size_t nodes = definitions.size();
    constexpr int32 kUnvisited = -1;
    std::vector<int32> index(nodes, kUnvisited);
    std::vector<int32> low(nodes, 0);
    std::vector<int32> component(nodes, kUnvisited);
    std::vector<char> onStack(nodes, 0);
    std::vector<int32> stack;
    struct Frame {
        int32 node;
        int32 nextEdge;
    };
    std::vector<Frame> calls;
    int32 counter = 0;
    int32 components = 0;
    auto visit = [&](int32 node) {
        // index is the order of first visits; low starts equal and sinks to the smallest index
        // found to be reachable within the open component.
        index[size_t(node)] = low[size_t(node)] = counter++;
        stack.push_back(node);
        onStack[size_t(node)] = 1;
        calls.push_back(Frame{node, firstEdge[size_t(node)]});
    };
    for (size_t start = 0; start < nodes; start++) {
        if (index[start] != kUnvisited) continue;
        visit(int32(start));
        while (!calls.empty()) {
            Frame& frame = calls.back();
            const auto node = size_t(frame.node);
            if (frame.nextEdge < firstEdge[node + 1]) {
                // The cursor moves on before the visit, so the node resumes at its next edge when
                // it is on top again.
                const int32 next = targets[size_t(frame.nextEdge++)];
                if (index[size_t(next)] == kUnvisited)
                    visit(next); // frame is not used after this: the vector may have moved
                else if (onStack[size_t(next)])
                    low[node] = std::min(low[node], index[size_t(next)]);
                continue;
            }
            calls.pop_back();
            // Nothing earlier on the stack can be reached from this node, so it and everything
            // stacked above it form one component.
            if (low[node] == index[node]) {
                int32 member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack[size_t(member)] = 0;
                    component[size_t(member)] = components;
                } while (member != int32(node));
                components++;
            }
            if (!calls.empty()) {
                const auto caller = size_t(calls.back().node);
                // Does what the return from a recursive call would do: the finished node passes
                // its low value to the node that visited it.
                low[caller] = std::min(low[caller], low[node]);
            }
        }
    }
    return component;
}
