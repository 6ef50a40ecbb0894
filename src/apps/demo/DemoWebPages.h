#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class LoopbackHttpServer;
class QWidget;

// The service's own web pages, at the addresses the plug-in opens (the notice page, the help
// centre's documents, the micro-lecture pages and their player, the learning system's course,
// score and plan pages, the class homepages and the class files), each reaching its bridges as
// a service's page would; and the steps of the walk that use them, the share tool and the
// screenshot tool as a user would.
namespace DemoWebPages {

// The pages, read from the demo's resources (pages/), each served under the web base.
void serve(LoopbackHttpServer &service);

// A step of the walk: the picture's name and what the user does before it is taken.
using Step = std::pair<QString, std::function<void()>>;
// The steps, after the walk's others: a button of the micro-lecture page plays a lecture in the
// player, whose own button closes it; a message forwarded to a class through the chooser, and
// shown there; a screenshot into a composer.
std::vector<Step> steps(QWidget *page);

} // namespace DemoWebPages
