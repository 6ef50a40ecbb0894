#pragma once

// Marks a page, bar or window whose own behaviour is not built yet: it does the least that its
// users here need (and logs the requests it cannot serve). `grep -r KIV_UNFINISHED_PAGE src`
// lists them. Put it in the public part of the class.
#define KIV_UNFINISHED_PAGE static constexpr bool isUnfinishedPage = true;
