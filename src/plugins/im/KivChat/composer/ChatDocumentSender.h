#pragma once

#include <KivCommonEngine/ClusterID.h>

class QTextDocument;

// The send walk of the composer's document, in order: the text between objects goes as one
// message with its mentions, each picture, file, message and object as one of its own; the
// quoted message's id goes with the first message sent. No widget.
class ChatDocumentSender
{
public:
    // Hands the document to the chat engine; returns how many pictures and files went.
    static int send(const QTextDocument &document, const KivEngine::ClusterID &id);
};
