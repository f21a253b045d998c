"""Takes a mail apart the way a mail reader does.

    mail_parts.py MESSAGE DIRECTORY

Prints the mail's defects (problems the parser had with its form) as
"defect: ..." lines, then one line per leaf part, "N TYPE FILENAME", and
writes the decoded body of part N to DIRECTORY/part-N.
"""

import email
import email.policy
import os
import sys

with open(sys.argv[1], "rb") as source:
    message = email.message_from_binary_file(source, policy=email.policy.default)
for part in message.walk():
    for defect in part.defects:
        print("defect: %s" % type(defect).__name__)
number = 0
for part in message.walk():
    if part.is_multipart():
        continue
    number += 1
    with open(os.path.join(sys.argv[2], "part-%d" % number), "wb") as out:
        out.write(part.get_payload(decode=True))
    print("%d %s %s" % (number, part.get_content_type(), part.get_filename() or "-"))
